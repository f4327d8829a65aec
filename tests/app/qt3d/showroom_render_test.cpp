// The showroom's materials and scene as the window shows them.
#include "common/stereo_camera.h"
#include "glossy_material.h"
#include "skybox_material.h"
#include "stereo_view_fixture.h"
#include "support/qt_input.h"
#include "support/window_capture.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using qt3d_testing::StereoView;
using testing_support::colorNear;

namespace {

constexpr QSize kWindowSize(600, 300);

QString solidImage(const QTemporaryDir& dir, const QString& name, QColor color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

QColor channelsToColor(double r, double g, double b) {
    return QColor(int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)));
}

struct GlossyCase {
    const char* name;
    all::GlossyParameters parameters;
    QColor diffuse;
    QColor expected; // gammax 1.2 applied
};

class GlossyShading : public testing::TestWithParam<GlossyCase> {};

} // namespace

TEST_P(GlossyShading, FlatSquareFacingTheCameraGivesThePredictedColour) {
    const GlossyCase& c = GetParam();
    QTemporaryDir dir;
    const QString white = solidImage(dir, "white.png", Qt::white);
    const QString diffuse = solidImage(dir, "diffuse.png", c.diffuse);
    // 128 is the flat normal: an offset of (128/255 * 2 - 1) * 2 = 0.0078 per axis.
    const QString normal = solidImage(dir, "normal.png", QColor(128, 128, 255));

    all::StereoCamera camera;
    camera.viewShearEnabled = false;
    camera.eyeDisparity = 0.0f;
    camera.aspectRatio = float(kWindowSize.width()) / float(kWindowSize.height());
    camera.updateViewMatrices();
    camera.updateProjectionMatrix();

    StereoView view(kWindowSize, StereoOutput::LeftEye);
    view.pushCamera(camera);
    const all::MaterialTextures textures{white, diffuse, normal};
    view.addSquare(QVector3D(0, 0, 5), 20.0f, new all::GlossyMaterial(textures, c.parameters));

    const auto centreIs = [&](const QImage& image) {
        return colorNear(image.pixelColor(image.width() / 2, image.height() / 2), c.expected, 3);
    };
    const QImage image = view.grabWhen(centreIs);
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_TRUE(centreIs(image)) << c.name << ": " << centre.red() << "," << centre.green() << ","
                                 << centre.blue() << " expected " << c.expected.red() << ","
                                 << c.expected.green() << "," << c.expected.blue();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, GlossyShading,
    testing::Values(
        // Facing the viewer: f = 0, only the inner filters act.
        GlossyCase{"FacingUsesInnerFilter",
                   {{1, 1, 1}, {0.2f, 0.4f, 0.6f}, {1, 0, 0}, 1, {0, 0, 0}, {0, 0, 0}, 0, 0},
                   Qt::white,
                   channelsToColor(std::pow(0.2, 1.2), std::pow(0.4, 1.2), std::pow(0.6, 1.2))},
        // A zero z scaling leaves only the normal map's offset: N.z = 0, f = 1,
        // only the outer filters act.
        GlossyCase{"GrazingUsesOuterFilter",
                   {{1, 1, 0}, {0.2f, 0.4f, 0.6f}, {1, 0, 0}, 1, {0, 0, 0}, {0, 0, 0}, 0, 0},
                   Qt::white,
                   QColor(255, 0, 0)},
        // "gammax" 1.2 darkens a mid-tone 0.5 to about 0.435.
        GlossyCase{"GammaxDarkensMidTones",
                   {{1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 1, {0, 0, 0}, {0, 0, 0}, 0, 0},
                   Qt::white,
                   channelsToColor(0.4353, 0.4353, 0.4353)},
        // Without the sphere map, the tinted diffuse texture alone.
        GlossyCase{"DiffuseTermAlone",
                   {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0, {1, 1, 1}, {0, 0, 0}, 0.5f, 0},
                   QColor(200, 100, 50),
                   channelsToColor(std::pow(200 / 255.0 * 0.5, 1.2), std::pow(100 / 255.0 * 0.5, 1.2),
                                   std::pow(50 / 255.0 * 0.5, 1.2))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkyboxShading, SkyTurnsWithTheCameraButNeverMovesWithIt) {
    QTemporaryDir dir;
    const QString sky = solidImage(dir, "sky.png", QColor(200, 200, 200));
    const QColor expected =
        channelsToColor(std::pow(200 / 255.0, 1.2), std::pow(200 / 255.0, 1.2), std::pow(200 / 255.0, 1.2));

    all::StereoCamera camera;
    camera.viewShearEnabled = false;
    camera.eyeDisparity = 0.0f;
    camera.aspectRatio = float(kWindowSize.width()) / float(kWindowSize.height());
    camera.updateViewMatrices();
    camera.updateProjectionMatrix();

    StereoView view(kWindowSize, StereoOutput::LeftEye);
    view.pushCamera(camera);
    // A small patch of sky ahead, right of the centre (the identity camera
    // looks along +Z with the viewer's right towards -X).
    view.addSquare(QVector3D(-1, 0, 10), 1.0f,
                   new all::SkyboxMaterial(all::MaterialTextures{u"", sky, u""}, all::GlossyParameters{}));

    const auto skyAt = [&](QPoint p) {
        return [p, expected](const QImage& image) { return colorNear(image.pixelColor(p), expected, 3); };
    };
    // One unit right at depth 10 lands at NDC P00 * 0.1.
    const QPoint patch(int(kWindowSize.width() * (0.5 + 0.5 * camera.projectionMatrix[0][0] * 0.1)),
                       kWindowSize.height() / 2);
    QImage image = view.grabWhen(skyAt(patch));
    EXPECT_TRUE(skyAt(patch)(image)) << image.pixelColor(patch).name().toStdString();
    EXPECT_FALSE(skyAt(QPoint(kWindowSize.width() / 2 - 40, kWindowSize.height() / 2))(image));

    // Moving the camera two units right would carry a scene object there past
    // the centre; the sky stays where it was.
    camera.transform[3] = glm::vec4(-2.0f, 0.0f, 0.0f, 1.0f);
    camera.updateViewMatrices();
    view.pushCamera(camera);
    image = view.grabFresh();
    EXPECT_TRUE(skyAt(patch)(image)) << image.pixelColor(patch).name().toStdString();

    // Turning the camera does move it: 45 degrees to the left puts the patch
    // beyond the right edge.
    camera.orientFromOffset(glm::vec3(-1.0f, 0.0f, -1.0f));
    view.pushCamera(camera);
    const auto gone = [&](const QImage& i) { return !skyAt(patch)(i); };
    image = view.grabWhen(gone, 5000);
    EXPECT_TRUE(gone(image));
}
