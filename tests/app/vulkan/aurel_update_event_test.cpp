// Counts heap allocations with a counting global operator new (linked from
// the engine's benchmarks), so this test runs in a program of its own.
#include "aurel_update_event.h"
#include "counting_allocator.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// Turns the loop the way the Vulkan program's application does: each update
// event delivered posts the next one.
class Host : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == all::AurelUpdateEvent::eventType()) {
            ++turns;
            QCoreApplication::postEvent(this, new all::AurelUpdateEvent);
            return true;
        }
        return QObject::event(event);
    }
    int turns = 0;
};

TEST(AurelUpdateEventTest, SteadyTurnsOfQtsLoopThroughTheUpdateEventAllocateNothing) {
    int argc = 1;
    char name[] = "aurel_update_event_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    Host host;
    QCoreApplication::postEvent(&host, new all::AurelUpdateEvent);
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    const int turnsBefore = host.turns;
    const std::uint64_t before = allocationCount();
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    const std::uint64_t allocations = allocationCount() - before;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(host.turns - turnsBefore, 100);
}

} // namespace
