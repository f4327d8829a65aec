/*
 * Drives an AspectEngine through starting, frames, scene changes, events, exceptions and
 * destruction, and compares the exact order of the hooks it calls. Recording aspects and layers
 * append a line per hook to a shared log, which each test clears before the step it examines.
 * Frames run in two ways: directly through processFrame, or by update events that the engine posts
 * and the test delivers with app.processEvents. The log or recorder has to outlive the engine,
 * because destroying the engine still writes lines.
 */
#include "Aurel/core/application_layer.h"
#include "Aurel/core/aspect.h"
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/core/layer_manager.h"
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/event.h"
#include "TarnFoundation/postman.h"
#include "scene_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using Aurel::AspectEngine;
using Aurel::Entity;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Log = std::vector<std::string>;

// A null root is written as "none", so installing the first root or dropping the last one can be
// logged like any other change.
std::string nameOf(Entity* entity) {
    return entity ? entity->objectName() : "none";
}

// Writes one line per hook, prefixed with its name, so that several aspects can share a log and
// still be told apart. It keeps a reference to the log and writes to it even from its destructor.
class RecordingAspect : public Aurel::Aspect {
public:
    RecordingAspect(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log) {}
    ~RecordingAspect() override { write("destroyed"); }

    void onEngineStarting() override { write("starting"); }
    void onEngineStarted() override { write("started"); }
    void onEngineStopping() override { write("stopping"); }
    void onEngineStopped() override { write("stopped"); }
    void onRootEntityChanging(Entity* oldRoot, Entity* newRoot) override {
        write("changing " + nameOf(oldRoot) + "->" + nameOf(newRoot));
    }
    // The old root is left unread: when a root is replaced, its scene has already been destroyed
    // by the time this hook runs.
    void onRootEntityChanged(Entity*, Entity* newRoot) override { write("changed ->" + nameOf(newRoot)); }
    void onEngineFrame() override {
        // Logged before the throw, so a failing frame still shows that the aspect was reached.
        write("frame");
        if (throwOnFrame) {
            throw std::runtime_error("aspect failed");
        }
    }

    bool throwOnFrame = false;

private:
    void write(const std::string& what) { m_log.push_back(m_name + " " + what); }
    std::string m_name;
    Log& m_log;
};

// The counterpart of RecordingAspect for layers, writing the same wording for the hooks they
// share. It also logs attachment, detachment and the events it is shown.
class RecordingLayer : public Aurel::ApplicationLayer {
public:
    RecordingLayer(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log) {}
    ~RecordingLayer() override { write("destroyed"); }

    // The text depends on whether engine() is set, so a plain "attached" or "detached" in an
    // expected list also proves that the layer could reach its engine during that hook.
    void onAttached() override { write(engine() ? "attached" : "attached without engine"); }
    void onDetached() override { write(engine() ? "detached" : "detached without engine"); }
    void onRootEntityChanging(Entity* oldRoot, Entity* newRoot) override {
        write("changing " + nameOf(oldRoot) + "->" + nameOf(newRoot));
    }
    void onRootEntityChanged(Entity*, Entity* newRoot) override { write("changed ->" + nameOf(newRoot)); }
    void onFrame() override {
        write("frame");
        if (throwOnFrame) {
            throw std::runtime_error("layer failed");
        }
    }
    void event(TarnFoundation::EventReceiver*, TarnFoundation::Event* event) override {
        // The type is logged as a number: 4096 for a User event and 14 for the engine's own update
        // event.
        write("event " + std::to_string(event->type()));
    }

    bool throwOnFrame = false;

private:
    void write(const std::string& what) { m_log.push_back(m_name + " " + what); }
    std::string m_name;
    Log& m_log;
};

// A frame clock the test moves by hand.
std::int64_t g_now = 0;
// A plain function, since its address is handed to setClock; the time therefore lives in a global,
// which a test must reset before it uses the clock.
std::int64_t manualClock() noexcept {
    return g_now;
}

// One millisecond in the clock's unit, nanoseconds.
constexpr std::int64_t kMs = 1'000'000;

// Each test gets its own application, which has to exist for posted update events to be delivered.
// Engines are created inside the tests, so they go before the log and the application do.
class AspectEngineTest : public testing::Test {
protected:
    TarnFoundation::CoreApplication app;
    Log log;
};

} // namespace

// Switching running runs a frame at once, between the two hooks of each transition, without
// waiting for the event loop.
TEST_F(AspectEngineTest, StartingAndStoppingRunTheHooksAroundOneFrameEach) {
    AspectEngine engine;
    engine.registerAspect(std::make_unique<RecordingAspect>("a", log));

    engine.running = true;
    EXPECT_THAT(log, ElementsAre("a starting", "a frame", "a started"));
    EXPECT_EQ(engine.frameNumber(), 1u);

    log.clear();
    engine.running = false;
    EXPECT_THAT(log, ElementsAre("a stopping", "a frame", "a stopped"));

    // The request posted by the last running frame still runs one frame; no
    // further request follows.
    log.clear();
    // Delivers the request that was posted while the engine was starting. As the engine has
    // stopped by now, that frame posts no successor, so the second pass leaves the log as it was.
    app.processEvents(0);
    EXPECT_THAT(log, ElementsAre("a frame"));
    app.processEvents(0);
    EXPECT_THAT(log, ElementsAre("a frame"));
}

// One frame runs on starting and one in each of the three passes, which gives frame number 4. Each
// pass delivers one request, and the next one waits for the following pass.
TEST_F(AspectEngineTest, WhileRunningEveryUpdateRunsOneFrameAndRequestsTheNext) {
    AspectEngine engine;
    engine.registerAspect(std::make_unique<RecordingAspect>("a", log));
    engine.running = true;
    for (int pass = 0; pass < 3; ++pass) {
        app.processEvents(0);
    }
    EXPECT_EQ(engine.frameNumber(), 4u);

    // Restarting counts frames afresh.
    engine.running = false;
    engine.running = true;
    EXPECT_EQ(engine.frameNumber(), 1u);
}

// Layers and aspects are added alternately to show that their relative order doesn't matter: the
// two layers run first, then the three aspects. Attaching logs at once, while registering an
// aspect logs nothing.
TEST_F(AspectEngineTest, AFrameRunsTheLayersInAdditionOrderThenTheAspectsInRegistrationOrder) {
    AspectEngine engine;
    engine.registerAspect(std::make_unique<RecordingAspect>("spatial", log));
    engine.addApplicationLayer(std::make_unique<RecordingLayer>("first", log));
    engine.registerAspect(std::make_unique<RecordingAspect>("render", log));
    engine.addApplicationLayer(std::make_unique<RecordingLayer>("second", log));
    engine.registerAspect(std::make_unique<RecordingAspect>("logic", log));
    EXPECT_THAT(log, ElementsAre("first attached", "second attached"));

    log.clear();
    engine.processFrame();
    EXPECT_THAT(log,
                ElementsAre("first frame", "second frame", "spatial frame", "render frame", "logic frame"));
}

// Events pass through the layers in the opposite order to frames, so the layer added last sees an
// event first, ahead of the receiver itself.
TEST_F(AspectEngineTest, LayersSeeEveryDeliveredEventFromTheLastAddedToTheFirst) {
    AspectEngine engine;
    engine.addApplicationLayer(std::make_unique<RecordingLayer>("first", log));
    engine.addApplicationLayer(std::make_unique<RecordingLayer>("second", log));
    RecordingLayer elsewhere("elsewhere", log); // a receiver that is not the engine
    log.clear();

    app.postEvent(&elsewhere, std::make_unique<TarnFoundation::Event>(TarnFoundation::EventType::User));
    app.processEvents(0);
    EXPECT_THAT(log, ElementsAre("second event 4096", "first event 4096", "elsewhere event 4096"));

    // The engine's own update event: layers first, then exactly one frame.
    log.clear();
    // Registered after the clear, as its frame line is what shows that the update event led to one
    // frame.
    engine.registerAspect(std::make_unique<RecordingAspect>("a", log));
    engine.requestUpdate();
    app.processEvents(0);
    EXPECT_THAT(log,
                ElementsAre("second event 14", "first event 14", "first frame", "second frame", "a frame"));
}

TEST_F(AspectEngineTest, ReplacingTheRootRunsChangingHooksThenDestroysTheOldSceneThenChangedHooks) {
    SceneRecorder recorder;
    AspectEngine engine;
    engine.registerAspect(std::make_unique<RecordingAspect>("aspect1", recorder.lines));
    engine.addApplicationLayer(std::make_unique<RecordingLayer>("layer1", recorder.lines));
    // Registered between the layers, so that the grouping of layers before aspects can't come from
    // the order of these calls.
    engine.registerAspect(std::make_unique<RecordingAspect>("aspect2", recorder.lines));
    engine.addApplicationLayer(std::make_unique<RecordingLayer>("layer2", recorder.lines));
    engine.rootEntityChanged.connect(
        [&](Entity* root) { recorder.note("rootEntityChanged " + nameOf(root)); });

    auto first = makeEntity("first");
    Entity* firstRoot = first.get();
    recorder.watch(*first);
    engine.setRootEntity(std::move(first));
    EXPECT_EQ(engine.rootEntity(), firstRoot);

    recorder.lines.clear();
    engine.setRootEntity(makeEntity("second"));
    EXPECT_THAT(recorder.lines,
                ElementsAre("layer1 changing first->second", "layer2 changing first->second",
                            "aspect1 changing first->second", "aspect2 changing first->second",
                            "first entityDestroyed", "rootEntityChanged second", "layer1 changed ->second",
                            "layer2 changed ->second", "aspect1 changed ->second",
                            "aspect2 changed ->second"));

    // Handing in the current root again changes nothing.
    recorder.lines.clear();
    Entity* current = engine.rootEntity();
    // A second owner for an entity the engine already holds. The engine must recognise the pointer
    // and give up this ownership without deleting, or the current root would be destroyed here.
    engine.setRootEntity(std::unique_ptr<Entity>(current));
    EXPECT_THAT(recorder.lines, IsEmpty());
    EXPECT_EQ(engine.rootEntity(), current);
}

TEST_F(AspectEngineTest, DestructionStopsThenDropsTheSceneThenDetachesLayersFrontFirstThenDestroysAspects) {
    SceneRecorder recorder;
    auto engine = std::make_unique<AspectEngine>();
    engine->registerAspect(std::make_unique<RecordingAspect>("aspect1", recorder.lines));
    engine->registerAspect(std::make_unique<RecordingAspect>("aspect2", recorder.lines));
    engine->addApplicationLayer(std::make_unique<RecordingLayer>("layer1", recorder.lines));
    engine->addApplicationLayer(std::make_unique<RecordingLayer>("layer2", recorder.lines));
    auto root = makeEntity("root");
    recorder.watch(*root);
    engine->setRootEntity(std::move(root));
    engine->running = true;
    // Both layers are served by a single event filter on the postman, which must be gone once the
    // engine is.
    ASSERT_EQ(app.postman().filters().size(), 1u);

    recorder.lines.clear();
    engine.reset();
    EXPECT_THAT(recorder.lines,
                ElementsAre("aspect1 stopping", "aspect2 stopping", "layer1 frame", "layer2 frame",
                            "aspect1 frame", "aspect2 frame", "aspect1 stopped", "aspect2 stopped",
                            "layer1 changing root->none", "layer2 changing root->none",
                            "aspect1 changing root->none", "aspect2 changing root->none",
                            "root entityDestroyed", "layer1 changed ->none", "layer2 changed ->none",
                            "aspect1 changed ->none", "aspect2 changed ->none", "layer1 detached",
                            "layer1 destroyed", "layer2 detached", "layer2 destroyed", "aspect1 destroyed",
                            "aspect2 destroyed"));
    EXPECT_THAT(app.postman().filters(), IsEmpty());

    // The update request the running engine had posted must not reach it now.
    recorder.lines.clear();
    // The event was posted to an engine that no longer exists; delivering it would call into freed
    // memory, so it must have been dropped.
    app.processEvents(0);
    EXPECT_THAT(recorder.lines, IsEmpty());
}

TEST_F(AspectEngineTest, AnAspectThatThrowsFromItsFrameReachesTheCallerAndTheEngineStillGoesCleanly) {
    auto engine = std::make_unique<AspectEngine>();
    auto* aspect = engine->registerAspect(std::make_unique<RecordingAspect>("a", log));
    engine->addApplicationLayer(std::make_unique<RecordingLayer>("l", log));
    engine->setRootEntity(makeEntity("root"));
    engine->running = true;

    aspect->throwOnFrame = true;
    engine->requestUpdate();
    // The exception travels out through event delivery, and in the next line out of the direct
    // call as well.
    EXPECT_THROW(app.processEvents(0), std::runtime_error);
    EXPECT_THROW(engine->processFrame(), std::runtime_error);

    // The destructor's final frame throws as well; the teardown goes on.
    log.clear();
    // The engine is still running, so its destructor stops it and runs a last frame, in which the
    // aspect throws again. An exception leaving a destructor would end the program, so it has to
    // be swallowed there.
    EXPECT_NO_THROW(engine.reset());
    EXPECT_THAT(log, testing::Contains("l detached"));
    EXPECT_THAT(log, testing::Contains("a destroyed"));
    EXPECT_THAT(app.postman().filters(), IsEmpty());
    app.processEvents(0);
}

TEST_F(AspectEngineTest, ALayerThatThrowsFromItsFrameStopsTheStartAndReachesTheCaller) {
    auto engine = std::make_unique<AspectEngine>();
    engine->registerAspect(std::make_unique<RecordingAspect>("a", log));
    auto* layer = engine->addApplicationLayer(std::make_unique<RecordingLayer>("l", log));
    layer->throwOnFrame = true;

    // Assigning to running starts the engine on the spot, so the layer's exception comes out of
    // the assignment itself. The started hook comes after the frame and is never reached.
    EXPECT_THROW(engine->running = true, std::runtime_error);
    EXPECT_THAT(log, testing::Not(testing::Contains("a started")));
    EXPECT_NO_THROW(engine.reset());
}

TEST_F(AspectEngineTest, FpsIsRefreshedOnlyAfterMoreThanASecondFromThatIntervalsFrames) {
    g_now = 0;
    AspectEngine engine;
    engine.setClock(&manualClock);
    engine.running = true; // frame 1 at t = 0
    // These ten frames and the one from starting make 11 within exactly 1.0 s. The limit must be
    // exceeded, so fps is still 0.
    for (int frame = 1; frame <= 10; ++frame) {
        g_now = frame * 100 * kMs; // up to exactly one second: not yet
        engine.processFrame();
    }
    EXPECT_EQ(engine.fps.get(), 0.0f);
    EXPECT_EQ(engine.currentFrameTime(), 1000 * kMs);
    EXPECT_EQ(engine.previousFrameTime(), 900 * kMs);

    g_now = 1100 * kMs;
    engine.processFrame(); // 12 frames in 1.1 s
    EXPECT_FLOAT_EQ(engine.fps.get(), 12.0f / 1.1f);

    // The next interval counts only its own frames.
    for (int frame = 1; frame <= 4; ++frame) {
        // The frames fall at 1.5, 1.9, 2.3 and 2.7 s. The third is 1.2 s after the last refresh
        // and sets fps to 3 / 1.2 = 2.5; the fourth is just 0.4 s into a new interval and leaves
        // it alone.
        g_now = 1100 * kMs + frame * 400 * kMs;
        engine.processFrame();
    }
    EXPECT_FLOAT_EQ(engine.fps.get(), 3.0f / 1.2f);
    EXPECT_EQ(engine.startTime(), 0);
}

TEST_F(AspectEngineTest, TheLayerManagerComesWithTheEngine) {
    AspectEngine engine;
    ASSERT_NE(engine.layerManager(), nullptr);
    EXPECT_TRUE(engine.layerManager()->addLayer("ui"));
}

// Doesn't use the fixture, because that would create an application. The transitions still run
// their frames directly, while requestUpdate has nowhere to post and adds no frame.
TEST(AspectEngineWithoutApplicationTest, RunsFramesWithoutPostingAnything) {
    ASSERT_EQ(TarnFoundation::CoreApplication::instance(), nullptr);
    Log log;
    AspectEngine engine;
    engine.registerAspect(std::make_unique<RecordingAspect>("a", log));
    engine.running = true;
    engine.requestUpdate();
    engine.running = false;
    EXPECT_THAT(log, ElementsAre("a starting", "a frame", "a started", "a stopping", "a frame", "a stopped"));
}
