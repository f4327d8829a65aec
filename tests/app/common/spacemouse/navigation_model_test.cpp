/*
 * Plays the part of the library towards the program's bridge: named properties are read and
 * written through the test library's hooks, and the result code, the value and the camera behind
 * the bridge are checked. The fixture connects a fresh bridge to its own camera for each test, so
 * a write lands in that camera and a later read answers from it. The result code counts as much as
 * the value, since a property can be filled in and still be reported as having no data. The last
 * test follows the same calls through the log.
 */
#include "common/navigation_model.h"
#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_logging.h"
#include "common/spacemouse_navlib.h"
#include "fake_navlib_client.h"
#include "support/message_capture.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Typed as NlResult, so the case tables and the driver's return values compare without mixing
// integer types.
constexpr NlResult kOk = NL_OK;
constexpr NlResult kNoData = NL_E_NO_DATA_AVAILABLE;
constexpr NlResult kNotSupported = NL_E_FUNCTION_NOT_SUPPORTED;

// One connected bridge around an orbital camera, driven through the test library.
class NavigationModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // driver without checking it again.
        ASSERT_NE(driver, nullptr) << "the test library was not loaded by name";
        // Has to come before the bridge is built: connecting records the profile and accessor
        // names that the first test reads.
        driver->reset();
        navlib.emplace(&camera);
        ASSERT_TRUE(navlib->isConnected());
    }
    void TearDown() override { navlib.reset(); }

    NlResult read(const char* property, NlValue& value) {
        // Cleared first, so that nothing left from an earlier read can satisfy a check.
        value = NlValue{};
        return driver->read(property, &value);
    }
    NlResult write(const char* property, const NlValue& value) { return driver->write(property, &value); }

    const FakeNavlibHooks* driver = fakeNavlib();
    all::OrbitalStereoCamera camera;
    // Declared after the camera it points to, so it is destroyed first. Being optional, it can
    // also be closed in the middle of a test.
    std::optional<SpacemouseNavlib> navlib;
};

TEST_F(NavigationModelTest, ConnectsUnderTheProfileWithEveryAccessorAndClosesOnDestruction) {
    const FakeNavlibState& state = *driver->state();
    EXPECT_TRUE(state.open);
    EXPECT_EQ(state.profile, "Concord");
    EXPECT_EQ(state.options, 0u);
    // Only membership is checked; the order of the accessors and further names are left open.
    for (const char* property : {"coordinateSystem", "views.front", "view.affine", "view.extents", "view.fov",
                                 "view.frustum", "view.perspective", "model.extents", "model.floorPlane",
                                 "selection.empty", "pivot.visible", "hit.lookat", "commands.activeCommand"})
        EXPECT_NE(std::find(state.accessorNames.begin(), state.accessorNames.end(), property),
                  state.accessorNames.end())
            << property;
    EXPECT_TRUE(state.writes.empty()) << "nothing is written before an action is registered";

    // Copied before the bridge goes, because state refers to the driver's live record. The
    // difference of one shows that destruction closes the connection exactly once.
    const int closes = state.closeCount;
    navlib.reset();
    EXPECT_FALSE(driver->state()->open);
    EXPECT_EQ(driver->state()->closeCount, closes + 1);
}

TEST_F(NavigationModelTest, FixedReadAnswers) {
    struct Case {
        const char* property;
        NlResult result;
        NlType type;
        std::vector<double> values;
    };
    // Boxes give the minimum corner, then the maximum. The front view negates X and Z and keeps Y,
    // which is a half turn about the Y axis. An empty list checks only the result and the type.
    const Case cases[] = {
        {"coordinateSystem", kOk, NL_MATRIX, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"views.front", kOk, NL_MATRIX, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
        {"view.extents", kOk, NL_BOX, {-10, -10, 0.01, 10, 10, 1000}},
        {"model.extents", kOk, NL_BOX, {-2, 0, -6, 2, 1.5, 6}},
        {"model.unitsToMeters", kOk, NL_DOUBLE, {0.5}},
        {"model.floorPlane", kOk, NL_PLANE, {0, -1, 0, 0}},
        {"view.perspective", kOk, NL_BOOL, {1}},
        {"view.rotatable", kOk, NL_BOOL, {1}},
        {"pivot.user", kOk, NL_BOOL, {1}},
        // Filled in, yet reported as no data.
        {"selection.empty", kNoData, NL_BOOL, {1}},
        {"pivot.visible", kNoData, NL_BOOL, {1}},
        {"view.target", kNoData, NL_POINT, {}},
        {"pointer.position", kNoData, NL_POINT, {}},
        {"view.constructionPlane", kNoData, NL_PLANE, {}},
        {"view.focusDistance", kNoData, NL_DOUBLE, {}},
        {"selection.extents", kNoData, NL_BOX, {}},
        {"selection.affine", kNoData, NL_MATRIX, {}},
        {"pivot.position", kNoData, NL_POINT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        NlValue value;
        EXPECT_EQ(read(c.property, value), c.result);
        EXPECT_EQ(value.type, c.type);
        const double* data = value.matrix; // every numeric member starts at the same place
        for (size_t i = 0; i < c.values.size(); ++i) {
            // A bool is compared through its own member, because its bytes do not form a double.
            if (c.type == NL_BOOL)
                EXPECT_EQ(value.boolean, c.values[i]);
            else
                EXPECT_DOUBLE_EQ(data[i], c.values[i]) << "element " << i;
        }
    }
}

TEST_F(NavigationModelTest, RefusedWrites) {
    // Each property in the table gets a value tagged with a fitting type, so the result is the
    // property's own answer and not the type mismatch covered by the next test.
    NlValue box{};
    box.type = NL_BOX;
    NlValue number{};
    number.type = NL_DOUBLE;
    number.number = 0.1;
    NlValue frustum{};
    frustum.type = NL_FRUSTUM;
    NlValue point{};
    point.type = NL_POINT;
    NlValue matrix{};
    matrix.type = NL_MATRIX;
    NlValue flag{};
    flag.type = NL_BOOL;
    NlValue integer{};
    integer.type = NL_LONG;
    NlValue vector{};
    vector.type = NL_VECTOR;

    // Taken before the first write and compared exactly afterwards: a refused write may not change
    // the camera even by a rounding step.
    const glm::mat4 transform = camera.transform;
    const glm::mat4 projection = camera.projectionMatrix;
    // Also catches a write that changes the view and then puts it back, which the comparison of
    // matrices would miss.
    QSignalSpy viewChanged(&camera, &all::StereoCamera::OnViewChanged);
    struct Case {
        const char* property;
        const NlValue& value;
        NlResult result;
    };
    const Case cases[] = {
        {"view.extents", box, kNoData},
        {"view.fov", number, kNoData},
        {"view.frustum", frustum, kNoData},
        {"selection.affine", matrix, kNoData},
        {"pivot.position", point, kNoData},
        {"pivot.visible", flag, kNoData},
        {"hit.lookfrom", point, kNoData},
        {"hit.direction", vector, kNoData},
        {"hit.aperture", number, kNoData},
        {"hit.selectionOnly", flag, kNoData},
        {"view.target", point, kNotSupported},
        {"pointer.position", point, kNotSupported},
        {"events.keyPress", integer, kNotSupported},
        {"motion", flag, kNotSupported},
        {"transaction", integer, kNotSupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(c.property, c.value), c.result) << c.property;
    EXPECT_EQ(camera.transform, transform);
    EXPECT_EQ(camera.fieldOfView, 45.0f) << "the field of view belongs to the viewer";
    EXPECT_EQ(camera.projectionMatrix, projection);
    EXPECT_EQ(viewChanged.count(), 0);
}

TEST_F(NavigationModelTest, AWriteOfTheWrongTypeIsRejected) {
    NlValue number{};
    number.type = NL_DOUBLE;
    const glm::mat4 transform = camera.transform;
    // Which error comes back is left open; what matters is that it is not success and that the
    // camera keeps its matrix.
    EXPECT_NE(write("view.affine", number), kOk);
    EXPECT_EQ(camera.transform, transform);
}

TEST_F(NavigationModelTest, ViewAffineWriteMovesTheCameraOnceAndReadsBackAsFloats) {
    const float radiusBefore = camera.radius;
    QSignalSpy viewChanged(&camera, &all::StereoCamera::OnViewChanged);

    // A camera at (1/3, 2.1, -7.7) looking along -X, with values that float cannot hold exactly.
    const double written[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1.0 / 3.0, 2.1, -7.7, 1};
    NlValue value{};
    value.type = NL_MATRIX;
    std::copy(std::begin(written), std::end(written), value.matrix);
    EXPECT_EQ(write("view.affine", value), kOk);
    // One write gives one signal, although sixteen elements change. Listeners would otherwise see
    // the view in an intermediate state or do their work twice.
    EXPECT_EQ(viewChanged.count(), 1);

    // GLM stores a matrix column by column in contiguous floats, the same order as the written
    // array, so one index serves both. Elements 12 to 14 are the position.
    const float* stored = &camera.transform[0][0];
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(stored[k], static_cast<float>(written[k])) << k;
    EXPECT_EQ(camera.radius, radiusBefore) << "the orbit members stay as they were";
    // The eye views follow: the centre view now maps the camera position to the origin.
    const glm::vec4 eye = camera.centerViewMatrix * camera.transform[3];
    // The product is computed in float, hence a tolerance instead of an exact zero.
    EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.0f, 1e-5f);

    NlValue back;
    EXPECT_EQ(read("view.affine", back), kOk);
    ASSERT_EQ(back.type, NL_MATRIX);
    // The write narrows to float and the read widens again, so the expected value takes the same
    // two casts. For example, 1/3 comes back as about 0.33333334.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(back.matrix[k], static_cast<double>(static_cast<float>(written[k]))) << k;
    EXPECT_NE(back.matrix[12], written[12]) << "the read gives the float-rounded value";
}

TEST_F(NavigationModelTest, FieldOfViewAndFrustumFromTheCamera) {
    NlValue fov;
    EXPECT_EQ(read("view.fov", fov), kOk);
    // The camera keeps degrees and the property is in radians: 45 * pi / 180 = 0.785398.
    EXPECT_NEAR(fov.number, 0.785398, 1e-6);

    NlValue frustum;
    EXPECT_EQ(read("view.frustum", frustum), kOk);
    ASSERT_EQ(frustum.type, NL_FRUSTUM);
    // Half the height at the near distance of 0.1 is 0.1 * tan(22.5 degrees) = 0.0414214. The
    // sides have the same size, as the camera starts with an aspect ratio of 1.
    const double tanHalf = std::tan(0.785398 / 2);
    EXPECT_NEAR(frustum.frustum[0], -0.1 * tanHalf, 1e-6); // left
    EXPECT_NEAR(frustum.frustum[1], 0.1 * tanHalf, 1e-6);  // right
    EXPECT_NEAR(frustum.frustum[2], -0.1 * tanHalf, 1e-6); // bottom
    EXPECT_NEAR(frustum.frustum[3], 0.0414214, 1e-6);      // top
    EXPECT_NEAR(frustum.frustum[4], 0.1, 1e-7);
    EXPECT_NEAR(frustum.frustum[5], 1000.0, 1e-4);

    camera.aspectRatio = 2.0f;
    camera.fieldOfView = 60.0f;
    // The two fields are set with no update call, yet this read must already follow them. At 60
    // degrees the top is 0.1 * tan(30 degrees) = 0.057735, and an aspect ratio of 2 puts the right
    // side at 0.11547.
    EXPECT_EQ(read("view.frustum", frustum), kOk);
    const double t = std::tan(30.0 * M_PI / 180.0);
    EXPECT_NEAR(frustum.frustum[3], 0.1 * t, 1e-6);
    EXPECT_NEAR(frustum.frustum[1], 0.1 * t * 2.0, 1e-6) << "the horizontal extent follows the aspect ratio";
}

TEST_F(NavigationModelTest, HitLookAtIsOneUnitAgainstTheViewingColumn) {
    camera.transform = glm::mat4(1.0f);
    // Column 2 points backwards, from the scene to the eye, so the camera looks along its
    // negative. The expected point is the position minus this column: (3, 4, 5) - (0, 0, 1) = (3,
    // 4, 4).
    camera.transform[2] = glm::vec4(0, 0, 1, 0);
    camera.transform[3] = glm::vec4(3, 4, 5, 1);
    NlValue point;
    EXPECT_EQ(read("hit.lookat", point), kOk);
    ASSERT_EQ(point.type, NL_POINT);
    EXPECT_DOUBLE_EQ(point.point[0], 3);
    EXPECT_DOUBLE_EQ(point.point[1], 4);
    EXPECT_DOUBLE_EQ(point.point[2], 4);
}

// Collects the SpaceMouse category's lines while alive.
class SpaceMouseLog {
public:
    explicit SpaceMouseLog(bool debug) {
        // An empty rule text leaves the category at its defaults, which have info on and debug
        // off, as the test below confirms.
        QLoggingCategory::setFilterRules(debug ? "concord.spcms.debug=true" : "");
    }
    // Filter rules hold for the whole process, so debug output would stay on for later tests if
    // they were not cleared here.
    ~SpaceMouseLog() { QLoggingCategory::setFilterRules(""); }
    QStringList lines() const { return capture.textsOf(QStringLiteral("concord.spcms")); }

private:
    testing_support::MessageCapture capture{/*forward=*/false};
};

TEST_F(NavigationModelTest, DebugLinesOnlyWhenEnabled) {
    EXPECT_TRUE(lcSpaceMouse().isInfoEnabled());
    EXPECT_FALSE(lcSpaceMouse().isDebugEnabled());
    NlValue value;
    {
        // The inner scope ends this capture before the next one starts, so the two logs do not
        // overlap.
        SpaceMouseLog log(false);
        read("view.extents", value);
        EXPECT_TRUE(log.lines().isEmpty());
    }
    SpaceMouseLog log(true);
    read("view.extents", value);
    read("view.fov", value);
    NlValue matrix{};
    matrix.type = NL_MATRIX;
    // An identity matrix with a shift of 2.5 along Z: elements 0, 5, 10 and 15 are the diagonal
    // and element 14 is the Z position.
    matrix.matrix[0] = matrix.matrix[5] = matrix.matrix[10] = matrix.matrix[15] = 1;
    matrix.matrix[14] = 2.5;
    write("view.affine", matrix);
    const QStringList lines = log.lines();
    // Guards the indexing below. The first two lines belong to the two reads in call order; the
    // write accounts for the rest.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("CNavigationModel::GetViewExtents(navlib::box&) const"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("GetViewFoV 0.785398")) << lines[1].toStdString();
    EXPECT_TRUE(
        lines.contains("setting app camera matrix to glm::mat4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, "
                       "2.5, 1)"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().startsWith("setting SpcMouse Camera Matrix to glm::mat4x4("))
        << "the bridge hands every view change to the model's reader";
}

} // namespace
