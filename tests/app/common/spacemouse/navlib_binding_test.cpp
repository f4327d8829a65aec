// Runs in a process where libTDxNavLib.so cannot be used: either it is not on
// the search path at all, or the one found lacks an entry. EXPECTED_LOAD_RESULT
// says which.
#include "common/orbital_stereo_camera.h"
#include "common/spacemouse/navigation_3d.h"
#include "common/spacemouse/navlib_binding.h"
#include "common/spacemouse_navlib.h"

#include <QAction>
#include <QSignalSpy>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// These tests check that a failed library load stays one stable error instead of a crash. The
// result of the load is compared with the value set for the build, then followed upwards: through
// the wrapper functions, through the exception raised on enabling navigation, and to the bridge,
// which must go on handling actions and camera changes while unconnected.
TEST(NavlibBindingTest, LoadResultHasTheSystemErrorShape) {
    EXPECT_EQ(navlib::loadResult(), EXPECTED_LOAD_RESULT);
    EXPECT_EQ(navlib::loadResult() & 0xFFFF0000L, 0x80070000L);
}

TEST(NavlibBindingTest, NoLibraryStaysLoaded) {
    // RTLD_NOLOAD gives a handle only for a library already in the process, so null proves that
    // none was left loaded, and the check itself loads nothing.
    EXPECT_EQ(dlopen(navlib::kLibraryName, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(NavlibBindingTest, EveryWrapperReturnsTheKeptResult) {
    NlHandle handle = 0;
    NlValue value{};
    EXPECT_EQ(navlib::NlCreate(&handle, "Concord", nullptr, 0, 0), EXPECTED_LOAD_RESULT);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(navlib::NlClose(1), EXPECTED_LOAD_RESULT);
    EXPECT_EQ(navlib::NlReadValue(1, "view.affine", &value), EXPECTED_LOAD_RESULT);
    EXPECT_EQ(navlib::NlWriteValue(1, "commands.tree", &value), EXPECTED_LOAD_RESULT);
}

TEST(NavlibBindingTest, EnablingNavigationRaisesTheConnectionError) {
    TDx::SpaceMouse::Navigation3D::CNavigation3D navigation;
    navigation.PutProfileHint("Concord");
    try {
        navigation.EnableNavigation(true);
        // Reached only when nothing was thrown; FAIL then leaves the test at once.
        FAIL() << "expected an error";
    } catch (const std::system_error& error) {
        EXPECT_STREQ(error.what(), "Cannot create a connection to the 3DMouse.");
        EXPECT_EQ(error.code().value(), static_cast<int>(EXPECTED_LOAD_RESULT));
    }
    EXPECT_FALSE(navigation.IsEnabled());
}

// Counts the view changes that reach the bridge.
class CountingNavlib : public SpacemouseNavlib {
public:
    using SpacemouseNavlib::SpacemouseNavlib;
    void onViewChanged() override {
        ++viewChanges;
        // Forwards to the base class after counting, so the bridge's real handling still runs.
        SpacemouseNavlib::onViewChanged();
    }
    int viewChanges = 0;
};

TEST(NavlibBindingTest, TheBridgeRunsWithoutSpaceMouseSupport) {
    all::OrbitalStereoCamera camera;
    CountingNavlib navlib(&camera);
    EXPECT_FALSE(navlib.isConnected());

    QAction action("Load Model");
    navlib.addAction(&action);
    EXPECT_EQ(navlib.actions, QList<QAction*>{&action});
    // The action is remembered, but without a connection no command is built for it.
    EXPECT_EQ(navlib.commandSet.GetChildren().size(), 0u);

    // Camera changes still reach the bridge without touching the library.
    QSignalSpy viewChanges(&camera, &all::StereoCamera::OnViewChanged);
    camera.azimuth = 0.5f;
    camera.updateOrbit();
    // Rules out an empty pass: with no signal at all, the comparison below would hold as 0 equals
    // 0.
    ASSERT_GT(viewChanges.count(), 0);
    EXPECT_EQ(navlib.viewChanges, viewChanges.count());
    EXPECT_FALSE(navlib.isConnected());
    EXPECT_EQ(dlopen(navlib::kLibraryName, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace
