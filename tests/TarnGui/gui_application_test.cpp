/*
 * Checks that a GuiApplication acts as the core application, delivering posted events through its
 * event loop, and that the GUI event classes report the type numbers expected of them. Delivery is
 * observed with a small receiver that records the types it is sent.
 */
#include "TarnFoundation/event.h"
#include "TarnFoundation/logging.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/update_event.h"
#include "TarnGui/gui_application.h"
#include "TarnGui/key_event.h"
#include "TarnGui/mouse_event.h"
#include "TarnGui/mouse_wheel_event.h"
#include "TarnGui/platform/abstract_gui_platform_integration.h"
#include "TarnGui/text_input_event.h"

#include <gtest/gtest.h>
#include <memory>
#include <spdlog/spdlog.h>
#include <vector>

using TarnFoundation::CoreApplication;
using TarnFoundation::Event;
using TarnFoundation::EventReceiver;
using TarnGui::GuiApplication;

namespace {

// Keeps the type of each event addressed to itself; event() is told the target, and other targets
// are ignored.
class Counter : public EventReceiver {
public:
    void event(EventReceiver* target, Event* event) override {
        if (target == this) {
            types.push_back(event->type());
        }
    }
    std::vector<int> types;
};

} // namespace

TEST(GuiApplicationTest, RunsOnTheGuiPlatformLoopLikeTheCoreApplication) {
    GuiApplication app;
    EXPECT_EQ(CoreApplication::instance(), &app);
    ASSERT_NE(app.eventLoop(), nullptr);
    EXPECT_NE(spdlog::get("linux"), nullptr) << "the platform logger takes its name from the platform";

    // The way the Vulkan program drives it: one non-blocking pass per turn.
    Counter counter;
    // Posting only queues the event and hands over its ownership; the counter sees it during
    // processEvents().
    app.postEvent(&counter, std::make_unique<TarnFoundation::UpdateEvent>());
    app.processEvents(0);
    ASSERT_EQ(counter.types, std::vector<int>{14});
    // A second pass must find the queue empty, which shows that the event was delivered just once.
    app.processEvents(0);
    EXPECT_EQ(counter.types.size(), 1u);
}

TEST(GuiApplicationTest, GuiEventsCarryTheirTypeNumbers) {
    struct Case {
        std::unique_ptr<Event> event;
        int type;
    };
    // The numbers are written out as literals, so renumbering the types fails here. They are read
    // through the Event base, as a receiver would see them.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<TarnGui::MousePressEvent>(1.0f, 2.0f, TarnGui::MouseButton::Left), 6});
    cases.push_back(
        {std::make_unique<TarnGui::MouseReleaseEvent>(1.0f, 2.0f, TarnGui::MouseButton::Left), 7});
    cases.push_back({std::make_unique<TarnGui::MouseMoveEvent>(1.0f, 2.0f), 9});
    cases.push_back({std::make_unique<TarnGui::MouseWheelEvent>(1.0f, 2.0f, 1.0f), 10});
    cases.push_back({std::make_unique<TarnGui::KeyPressEvent>(65u), 11});
    cases.push_back({std::make_unique<TarnGui::KeyReleaseEvent>(65u), 12});
    cases.push_back({std::make_unique<TarnGui::TextInputEvent>("a"), 13});
    for (const auto& c : cases) {
        EXPECT_EQ(c.event->type(), c.type);
    }
}
