#include "TarnFoundation/update_event.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A derived event is larger than an update event and must never be given
// the kept storage of one.
class LargerUpdateEvent : public TarnFoundation::UpdateEvent {
public:
    std::array<unsigned char, 256> payload{};
};

TEST(RecycledStorageTest, AnUpdateEventReusesTheLastOnesStorageAndALargerOneDoesNot) {
    auto* first = new TarnFoundation::UpdateEvent;
    void* kept = first;
    delete first;

    auto larger = std::make_unique<LargerUpdateEvent>();
    EXPECT_NE(static_cast<void*>(larger.get()), kept);
    larger.reset();

    auto second = std::make_unique<TarnFoundation::UpdateEvent>();
    EXPECT_EQ(static_cast<void*>(second.get()), kept);
    EXPECT_EQ(second->type(), TarnFoundation::EventType::Update);
    // Two alive at once: the second comes from the heap.
    auto third = std::make_unique<TarnFoundation::UpdateEvent>();
    EXPECT_NE(third.get(), second.get());
}

} // namespace
