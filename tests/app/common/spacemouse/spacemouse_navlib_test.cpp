/*
 * Follows an action through the bridge in both directions: registering it writes its picture and
 * its command node to the library, and a command id coming back from the library triggers the
 * action with that text. The test library records the writes and can refuse one, refuse the
 * connection, or queue a write from another thread. The tests keep three things in step, also
 * after a refused write: the bridge's action list, its command set and the tree the library holds.
 * Most of them share a fixture that connects a fresh bridge to its own camera.
 */
#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_navlib.h"
#include "fake_navlib_client.h"
#include "message_capture.h"
#include "support/qt_input.h"

#include <QAction>
#include <QImage>
#include <QMetaMethod>
#include <QPixmap>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using Node = FakeNavlibState::Node;

class SpacemouseNavlibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(driver, nullptr) << "the test library was not loaded by name";
        // Tests below compare whole lists of writes, so the driver is reset before the bridge
        // connects.
        driver->reset();
        navlib.emplace(&camera);
        ASSERT_TRUE(navlib->isConnected());
    }
    void TearDown() override { navlib.reset(); }

    // The driver runs a command the user pressed on the device.
    NlResult runCommand(const QByteArray& id) {
        NlValue value{};
        value.type = NL_STRING;
        // Refers to the bytes of id, which live until the write returns. The length travels with
        // the pointer, so a trailing blank is part of the command.
        value.string = {id.constData(), static_cast<size_t>(id.size())};
        return driver->write("commands.activeCommand", &value);
    }

    // Larger than the 30 by 30 picture expected in the export, so the size check shows that the
    // bridge picks its own size. QPixmap needs a running QGuiApplication.
    static QIcon redIcon() {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    const FakeNavlibHooks* driver = fakeNavlib();
    all::OrbitalStereoCamera camera;
    // Must be destroyed before the camera, which is its QObject parent: a parent deletes its
    // remaining children, and this one lives inside the optional, not on the heap. Declaring it
    // last and resetting it in TearDown both keep that order.
    std::optional<SpacemouseNavlib> navlib;
};

TEST_F(SpacemouseNavlibTest, BridgeIsAChildOfTheCamera) {
    EXPECT_EQ(navlib->parent(), &camera);
    EXPECT_EQ(navlib->camera, &camera);
    EXPECT_EQ(navlib->commandSet.GetId(), "Default");
    EXPECT_EQ(navlib->commandSet.GetLabel(), "Ribbon");
    EXPECT_EQ(navlib->commandSet.GetType(), TDx::SpaceMouse::NodeType::CommandSet);
}

TEST_F(SpacemouseNavlibTest, RegisteringAnActionWritesImageTreeAndActiveSet) {
    QAction action(redIcon(), "Load Model");
    action.setWhatsThis("Opens a model file");
    navlib->addAction(&action);

    const FakeNavlibState& state = *driver->state();
    // The whole list is compared, so the order counts as well as the names, and each property is
    // written once.
    EXPECT_EQ(state.writes, (std::vector<std::string>{"images", "commands.tree", "commands.activeSet"}));
    ASSERT_EQ(state.imageWrites.size(), 1u);
    ASSERT_EQ(state.imageWrites[0].size(), 1u);
    const FakeNavlibState::Image& image = state.imageWrites[0][0];
    EXPECT_EQ(image.id, "Load Model");
    EXPECT_EQ(image.index, 0u);
    // The driver receives the bytes of an encoded file and not raw pixels, so they are decoded
    // before the size and colour are checked.
    const QImage png = QImage::fromData(QByteArray::fromStdString(image.data), "PNG");
    ASSERT_FALSE(png.isNull()) << "the image should be a PNG file";
    EXPECT_EQ(png.size(), QSize(30, 30));
    // The centre pixel stays clear of edges that scaling might blend.
    EXPECT_EQ(QColor(png.pixel(15, 15)), QColor(Qt::red));

    ASSERT_TRUE(state.tree.has_value());
    // The tree has three levels: set, category, command. The size assertions stop the test before
    // a missing child would be indexed.
    const Node& set = *state.tree;
    EXPECT_EQ(set.type, NL_NODE_COMMAND_SET);
    EXPECT_EQ(set.id, "Default");
    EXPECT_EQ(set.label, "Ribbon");
    ASSERT_EQ(set.children.size(), 1u);
    const Node& category = set.children[0];
    EXPECT_EQ(category.type, NL_NODE_CATEGORY);
    // Nothing in the action names a category; the bridge supplies this one itself.
    EXPECT_EQ(category.id, "FileMenu");
    EXPECT_EQ(category.label, "File");
    ASSERT_EQ(category.children.size(), 1u);
    const Node& command = category.children[0];
    EXPECT_EQ(command.type, NL_NODE_COMMAND);
    EXPECT_EQ(command.id, "Load Model");
    EXPECT_EQ(command.label, "Load Model") << "the default tool tip is the text";
    EXPECT_EQ(command.description, "Opens a model file");
    EXPECT_EQ(state.activeSet, "Default");
    EXPECT_EQ(navlib->actions, QList<QAction*>{&action});
}

TEST_F(SpacemouseNavlibTest, AnActionWithoutIconWritesNoImages) {
    QAction action("Reset View");
    navlib->addAction(&action);
    const FakeNavlibState& state = *driver->state();
    EXPECT_TRUE(state.imageWrites.empty());
    // Without a picture the image step is left out entirely, with no empty write in its place, and
    // the other two keep their order.
    EXPECT_EQ(state.writes, (std::vector<std::string>{"commands.tree", "commands.activeSet"}));
    ASSERT_TRUE(state.tree.has_value());
    EXPECT_EQ(state.tree->children.at(0).children.at(0).id, "Reset View");
}

TEST_F(SpacemouseNavlibTest, FiringMatchesTheWholeTextExactly) {
    QAction action("Load Model");
    navlib->addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);

    struct Case {
        QByteArray command;
        int triggers;
    };
    // An empty command, another letter case, a mere prefix and a trailing blank must all miss;
    // only the identical text fires.
    const Case cases[] = {{"", 0}, {"load model", 0}, {"Load", 0}, {"Load Model ", 0}, {"Load Model", 1}};
    int expected = 0;
    for (const Case& c : cases) {
        // A command that matches nothing still reports success to the driver.
        EXPECT_EQ(runCommand(c.command), NL_OK);
        // The spy counts over the whole loop, so each round compares with a running total: 0, 0,
        // 0, 0, 1.
        expected += c.triggers;
        EXPECT_EQ(triggered.count(), expected) << "after \"" << c.command.toStdString() << "\"";
    }
}

TEST_F(SpacemouseNavlibTest, RegisteringTwiceGivesTwoCategoriesAndFiresOnce) {
    QAction action("Load Model");
    navlib->addAction(&action);
    navlib->addAction(&action);
    const FakeNavlibState& state = *driver->state();
    ASSERT_TRUE(state.tree.has_value());
    // The second registration adds another category with the same id instead of merging into the
    // first.
    ASSERT_EQ(state.tree->children.size(), 2u);
    for (const Node& category : state.tree->children) {
        EXPECT_EQ(category.id, "FileMenu");
        ASSERT_EQ(category.children.size(), 1u);
        EXPECT_EQ(category.children[0].id, "Load Model");
    }
    EXPECT_EQ(navlib->actions.size(), 2);

    QSignalSpy triggered(&action, &QAction::triggered);
    runCommand("Load Model");
    // The list holds the same pointer twice, but the search ends at the first match, so one press
    // does not run the action twice.
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(SpacemouseNavlibTest, FiringPicksTheFirstOfTwoActionsWithTheSameText) {
    QAction first("Load Model");
    QAction second("Load Model");
    navlib->addAction(&first);
    navlib->addAction(&second);
    QSignalSpy firstTriggered(&first, &QAction::triggered);
    QSignalSpy secondTriggered(&second, &QAction::triggered);
    runCommand("Load Model");
    EXPECT_EQ(firstTriggered.count(), 1);
    EXPECT_EQ(secondTriggered.count(), 0);
}

TEST_F(SpacemouseNavlibTest, NonAsciiCommandIdsRoundTrip) {
    const QString text = QString::fromUtf8("Modell öffnen – ß");
    QAction action(text);
    navlib->addAction(&action);
    // Ids are exported as UTF-8 and must be decoded the same way when they come back. This text
    // has 17 characters but 21 bytes, so a conversion byte by byte would not match it.
    const std::string exported = driver->state()->tree->children.at(0).children.at(0).id;
    EXPECT_EQ(exported, text.toUtf8().toStdString());

    QSignalSpy triggered(&action, &QAction::triggered);
    runCommand(QByteArray::fromStdString(exported));
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(SpacemouseNavlibTest, FireCommandIsReachableThroughTheMetaObject) {
    const QMetaObject* meta = navlib->metaObject();
    // The slot is looked up by its normalized signature at run time, so renaming it would still
    // compile and only fail here.
    const int index = meta->indexOfSlot("fireCommand(QString)");
    ASSERT_GE(index, 0);
    EXPECT_EQ(meta->method(index).parameterNames(), QList<QByteArray>{"cmd"});

    QAction action("Load Model");
    navlib->addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    // Caller and bridge share a thread, so the call runs directly and the count can be checked at
    // once.
    ASSERT_TRUE(QMetaObject::invokeMethod(&*navlib, "fireCommand", Q_ARG(QString, "Load Model")));
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(SpacemouseNavlibTest, CameraChangesAreNotPushedToTheLibrary) {
    camera.azimuth = 1.0f;
    camera.updateOrbit();
    // The library has to read the new view for itself; a camera change causes no write.
    EXPECT_TRUE(driver->state()->writes.empty());
}

// A refused write leaves neither the bridge nor the driver with half a
// command, logs one warning, and a later registration starts from a clean set.
TEST_F(SpacemouseNavlibTest, ARefusedWriteRegistersNothingAndARetryDoesNotDuplicate) {
    // Each step of a registration fails in turn. The last case is the hardest, as the tree has
    // already been written by then and has to be taken back.
    for (const char* refused : {"images", "commands.tree", "commands.activeSet"}) {
        SCOPED_TRACE(refused);
        driver->reset();
        navlib.reset();
        navlib.emplace(&camera);
        driver->failWritesTo(refused, 0x80004005L);
        // The icon is needed for the first round: without one there would be no image write to
        // refuse.
        QAction action(redIcon(), "Load Model");
        {
            MessageCapture log;
            EXPECT_FALSE(navlib->addAction(&action));
            ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join('\n').toStdString();
            EXPECT_TRUE(log.warnings()[0].contains("Load Model"));
        }
        EXPECT_TRUE(navlib->actions.isEmpty());
        EXPECT_TRUE(navlib->commandSet.GetChildren().empty());
        const FakeNavlibState& state = *driver->state();
        // The tree may be absent because the failure came before it was written. If there is one,
        // it must have been emptied again.
        if (state.tree) {
            EXPECT_TRUE(state.tree->children.empty()) << "the library keeps no half-registered command";
        }

        QSignalSpy triggered(&action, &QAction::triggered);
        runCommand("Load Model");
        EXPECT_EQ(triggered.count(), 0);

        // Setting the result to NL_OK lifts the refusal, so the same action can be registered
        // again on the same connection.
        driver->failWritesTo(refused, NL_OK);
        EXPECT_TRUE(navlib->addAction(&action));
        ASSERT_TRUE(state.tree.has_value());
        // One category and not two: a node left over from the failed attempt would show up here.
        EXPECT_EQ(state.tree->children.size(), 1u);
        EXPECT_EQ(navlib->commandSet.GetChildren().size(), 1u);
        EXPECT_EQ(navlib->actions, QList<QAction*>{&action});
        runCommand("Load Model");
        EXPECT_EQ(triggered.count(), 1);
    }
}

TEST_F(SpacemouseNavlibTest, ADeletedActionIsDroppedAndNotFired) {
    auto doomed = std::make_unique<QAction>("Load Model");
    QAction survivor("Load Model");
    // Registered first, so it would be the match if the bridge kept it after its deletion.
    navlib->addAction(doomed.get());
    navlib->addAction(&survivor);
    QSignalSpy triggered(&survivor, &QAction::triggered);
    doomed.reset();
    // Holds directly after the deletion, with no event loop in between, so no command can reach
    // the dead pointer.
    EXPECT_EQ(navlib->actions, QList<QAction*>{&survivor});
    EXPECT_EQ(runCommand("Load Model"), NL_OK);
    EXPECT_EQ(triggered.count(), 1) << "the next action with that text runs";
}

// A library that reads its input on a descriptor is run from the event loop:
// whatever thread wakes it, the accessors run on the GUI thread.
TEST_F(SpacemouseNavlibTest, TheLibraryIsDispatchedOnTheGuiThread) {
    QThread* viewChangedOn = nullptr;
    QObject::connect(&camera, &all::StereoCamera::OnViewChanged, navlib.operator->(),
                     [&] { viewChangedOn = QThread::currentThread(); });
    std::thread driverThread([this] {
        NlValue value{};
        value.type = NL_MATRIX;
        const double frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
        std::copy(std::begin(frame), std::end(frame), value.matrix);
        driver->queueWrite("view.affine", &value);
    });
    // Once the thread has ended the write is certainly queued, so the null check below shows that
    // it is waiting and not that the thread was late.
    driverThread.join();
    EXPECT_EQ(viewChangedOn, nullptr) << "nothing happens before the event loop runs";
    ASSERT_TRUE(testing_support::waitUntil([&] { return viewChangedOn != nullptr; }));
    EXPECT_EQ(viewChangedOn, QThread::currentThread());
    // Elements 12 to 14 of the queued frame are the position, which is column 3 of the camera's
    // matrix.
    EXPECT_EQ(camera.transform[3], glm::vec4(2, 3, 4, 1));
    EXPECT_GE(driver->state()->dispatchCount, 1);
}

// Does not use the fixture, because the refusal must be set up before the bridge is built and
// SetUp requires a connection.
TEST(SpacemouseNavlibRefusedTest, ARefusedConnectionLeavesTheBridgeInert) {
    const FakeNavlibHooks* driver = fakeNavlib();
    ASSERT_NE(driver, nullptr);
    driver->reset();
    driver->failNextCreate(0x80004005L);

    all::OrbitalStereoCamera camera;
    SpacemouseNavlib navlib(&camera);
    EXPECT_FALSE(navlib.isConnected());
    EXPECT_FALSE(driver->state()->open);

    QAction action("Load Model");
    navlib.addAction(&action);
    EXPECT_TRUE(driver->state()->writes.empty()) << "no library calls without a connection";
    // Without a connection the action is still kept in the list, unlike after a refused write,
    // which leaves the list empty.
    EXPECT_EQ(navlib.actions, QList<QAction*>{&action});
    NlValue value{};
    value.type = NL_MATRIX;
    EXPECT_EQ(driver->write("view.affine", &value), NL_E_FUNCTION_NOT_SUPPORTED)
        << "no accessors were handed over";
}

} // namespace
