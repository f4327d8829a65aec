// Scene assembly: the entity tree, the camera link, model loading and the
// replacement of the model's materials by name.
#include "common/stereo_camera.h"
#include "cursor_entity.h"
#include "frame_counter.h"
#include "glossy_material.h"
#include "matrix_conversion.h"
#include "picker.h"
#include "qt3d_impl.h"
#include "showroom_materials.h"
#include "stereo_forward_renderer.h"
#include "stereo_image_material.h"
#include "stereo_image_mesh.h"
#include "stereo_proxy_camera.h"
#include "support/message_capture.h"
#include "support/qt_input.h"
#include "test_models.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCameraLens>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QPickingSettings>
#include <Qt3DRender/QRenderSettings>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using Qt3DRender::QSceneLoader;
using testing_support::waitUntil;

namespace {

// Loading happens on Qt 3D's loader threads; decoding the 3840 x 2160
// photograph alone takes them tens of seconds on a busy machine. The waits end
// as soon as the load is done; this bounds only a load that never finishes.
constexpr int kLoadTimeoutMs = 90000;

// A shown 3D part with its camera: Qt 3D only loads scenes once its window is up.
struct Viewer {
    all::StereoCamera camera;
    Qt3DImpl impl;

    Viewer() {
        camera.viewShearEnabled = false;
        camera.updateViewMatrices();
        impl.window()->resize(400, 300);
        impl.initialize(&camera);
        impl.window()->show();
    }

    bool waitForLoader(int timeoutMs = kLoadTimeoutMs) {
        return waitUntil(
            [this] {
                const auto status = impl.sceneLoader()->status();
                return status == QSceneLoader::Ready || status == QSceneLoader::Error;
            },
            timeoutMs);
    }
};

std::vector<Qt3DRender::QMaterial*> materialsOf(Qt3DCore::QEntity* entity) {
    const auto list = entity->componentsOfType<Qt3DRender::QMaterial>();
    return {list.begin(), list.end()};
}

} // namespace

TEST(Qt3DImpl, InitializeBuildsTheSceneAndLinksTheCamera) {
    Viewer viewer;
    Qt3DImpl& impl = viewer.impl;

    EXPECT_EQ(impl.window()->activeFrameGraph(), impl.renderer());
    EXPECT_EQ(impl.window()->renderSettings()->pickingSettings()->pickMethod(),
              Qt3DRender::QPickingSettings::TrianglePicking);
    EXPECT_EQ(impl.renderer()->camera(), impl.proxyCamera());
    EXPECT_EQ(impl.proxyCamera()->parentNode(), impl.root());
    EXPECT_EQ(impl.cursor()->parentNode(), impl.root());
    auto* modelParent = qobject_cast<Qt3DCore::QEntity*>(impl.modelEntity()->parentNode());
    ASSERT_NE(modelParent, nullptr);
    EXPECT_EQ(modelParent->parentNode(), impl.root());
    EXPECT_TRUE(modelParent->componentsOfType<Picker>().contains(impl.picker()));
    EXPECT_EQ(impl.sceneLoader()->objectName(), QStringLiteral("Model Scene"));
    // The scene folder beside the program, never one in the working directory.
    EXPECT_EQ(impl.sceneLoader()->source(),
              QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/scene/fbx/showroom2303.fbx"));

    // Start pose: at (0.2, 5, -10) looking along (0, -0.447, 0.894).
    const glm::mat4& frame = viewer.camera.transform;
    EXPECT_NEAR(frame[3][0], 0.2f, 1e-6f);
    EXPECT_NEAR(frame[3][1], 5.0f, 1e-6f);
    EXPECT_NEAR(frame[3][2], -10.0f, 1e-6f);
    EXPECT_NEAR(frame[2][1], -0.4472f, 1e-4f);
    EXPECT_NEAR(frame[2][2], 0.8944f, 1e-4f);

    // The camera reached both eyes.
    EXPECT_TRUE(qFuzzyCompare(impl.proxyCamera()->leftTransform->matrix(),
                              toQMatrix4x4(viewer.camera.leftViewMatrix).inverted()));
    EXPECT_TRUE(qFuzzyCompare(impl.proxyCamera()->rightTransform->matrix(),
                              toQMatrix4x4(viewer.camera.rightViewMatrix).inverted()));

    // The photograph's two entities carry their eye's layer and the shared one.
    QStringList names;
    for (Qt3DCore::QNode* child : impl.root()->childNodes())
        if (auto* entity = qobject_cast<Qt3DCore::QEntity*>(child);
            entity && entity->objectName().endsWith("Image")) {
            names << entity->objectName();
            EXPECT_TRUE(entity->components().contains(impl.renderer()->stereoImageLayer()));
            EXPECT_TRUE(entity->components().contains(impl.stereoImageMaterial()));
        }
    EXPECT_EQ(names, (QStringList{"Left Image", "Right Image"}));

    ASSERT_EQ(impl.materials().size(), 9);
    for (const all::ShowroomMaterial& entry : all::kShowroomMaterials) {
        Qt3DRender::QMaterial* material = impl.materials().value(entry.name.toString());
        ASSERT_NE(material, nullptr) << entry.name.toString().toStdString();
        EXPECT_EQ(material->parentNode(), impl.root());
    }
}

TEST(Qt3DImpl, DisparityAndFocusReachBothEyesThroughTheViewSignal) {
    Viewer viewer;
    QStereoProxyCamera* proxy = viewer.impl.proxyCamera();
    const QMatrix4x4 leftLens = proxy->leftLens->projectionMatrix();
    const QMatrix4x4 rightTransform = proxy->rightTransform->matrix();

    viewer.camera.eyeDisparity = 0.5f;
    viewer.camera.focusPlane = 4.0f;
    viewer.camera.updateViewMatrices();

    const QMatrix4x4 projection = toQMatrix4x4(viewer.camera.projectionMatrix);
    const float shift = 0.5f * 0.5f / 4.0f;
    EXPECT_TRUE(qFuzzyCompare(proxy->leftLens->projectionMatrix(),
                              projection * QStereoProxyCamera::horizontalShear(shift)));
    EXPECT_TRUE(qFuzzyCompare(proxy->rightLens->projectionMatrix(),
                              projection * QStereoProxyCamera::horizontalShear(-shift)));
    EXPECT_NE(proxy->leftLens->projectionMatrix(), leftLens);
    EXPECT_NE(proxy->rightTransform->matrix(), rightTransform);
    EXPECT_TRUE(qFuzzyCompare(proxy->rightTransform->matrix(),
                              toQMatrix4x4(viewer.camera.rightViewMatrix).inverted()));

    // A projection change alone refreshes only the lenses.
    viewer.camera.aspectRatio = 2.0f;
    viewer.camera.updateProjectionMatrix();
    EXPECT_TRUE(
        qFuzzyCompare(proxy->leftLens->projectionMatrix(), toQMatrix4x4(viewer.camera.projectionMatrix) *
                                                               QStereoProxyCamera::horizontalShear(shift)));
}

TEST(Qt3DImpl, LoadedEntitiesGetTheShowroomMaterialNamedByTheirSuffix) {
    QTemporaryDir dir;
    const QString path = dir.filePath("squares.gltf");
    qt3d_testing::writeSquaresGltf(path, {{"X_CarPaint", {0, 0, 5}}, {"Y_", {1, 0, 5}}, {"Z", {2, 0, 5}}});

    Viewer viewer;
    ASSERT_TRUE(viewer.waitForLoader());
    viewer.impl.loadModel(QUrl::fromLocalFile(path));
    ASSERT_TRUE(viewer.waitForLoader());
    QSceneLoader* loader = viewer.impl.sceneLoader();
    ASSERT_EQ(loader->status(), QSceneLoader::Ready);

    Qt3DCore::QEntity* x = loader->entity("X_CarPaint");
    Qt3DCore::QEntity* y = loader->entity("Y_");
    Qt3DCore::QEntity* z = loader->entity("Z");
    ASSERT_TRUE(x && y && z) << loader->entityNames().join(", ").toStdString();
    EXPECT_EQ(materialsOf(x), std::vector{viewer.impl.materials().value("CarPaint")});
    ASSERT_EQ(materialsOf(y).size(), 1u);
    EXPECT_EQ(qobject_cast<all::GlossyMaterial*>(materialsOf(y).front()), nullptr)
        << "the empty suffix names nothing";
    ASSERT_EQ(materialsOf(z).size(), 1u);
    EXPECT_EQ(qobject_cast<all::GlossyMaterial*>(materialsOf(z).front()), nullptr);
}

TEST(Qt3DImpl, OnlyTheFirstMaterialIsReplaced) {
    QHash<QString, Qt3DRender::QMaterial*> materials;
    Qt3DCore::QEntity root;
    auto* replacement = new Qt3DExtras::QPhongMaterial(&root);
    materials.insert("Tire", replacement);

    auto* entity = new Qt3DCore::QEntity(&root);
    auto* first = new Qt3DExtras::QPhongMaterial(entity);
    auto* second = new Qt3DExtras::QPhongMaterial(entity);
    entity->addComponent(first);
    entity->addComponent(second);

    Qt3DImpl::replaceMaterial(entity, "Wheels-Tire_Tire", materials);
    EXPECT_EQ(materialsOf(entity), (std::vector<Qt3DRender::QMaterial*>{second, replacement}));

    // Case matters, and without a material there is nothing to replace.
    auto* other = new Qt3DCore::QEntity(&root);
    auto* own = new Qt3DExtras::QPhongMaterial(other);
    other->addComponent(own);
    Qt3DImpl::replaceMaterial(other, "Wheels_tire", materials);
    EXPECT_EQ(materialsOf(other), std::vector<Qt3DRender::QMaterial*>{own});
    auto* bare = new Qt3DCore::QEntity(&root);
    Qt3DImpl::replaceMaterial(bare, "Bare_Tire", materials);
    EXPECT_TRUE(materialsOf(bare).empty());
}

TEST(Qt3DImpl, ASecondLoadReplacesTheModelAndKeepsPhotographMaterialsCursorAndMode) {
    QTemporaryDir dir;
    // Characters that a "file:" prefix would turn into a fragment, a query or an escape.
    const QString folder = dir.filePath("odd #name ?with %20 spaces");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/model.gltf";
    qt3d_testing::writeSquaresGltf(path, {{"Only_Chrome", {0, 0, 5}}});

    Viewer viewer;
    Qt3DImpl& impl = viewer.impl;
    ASSERT_TRUE(viewer.waitForLoader());
    impl.renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    const auto materials = impl.materials();
    StereoImageMaterial* photograph = impl.stereoImageMaterial();
    CursorEntity* cursor = impl.cursor();
    QPointer<Qt3DCore::QEntity> firstModel = impl.modelEntity();
    QPointer<QSceneLoader> firstLoader = impl.sceneLoader();
    const int rootChildren = impl.root()->childNodes().size();

    impl.loadModel(QUrl::fromLocalFile(path));
    EXPECT_FALSE(firstModel.isNull()) << "on show until the new model is ready";
    EXPECT_EQ(impl.materials(), materials);
    EXPECT_EQ(impl.stereoImageMaterial(), photograph);
    EXPECT_EQ(impl.cursor(), cursor);
    EXPECT_EQ(impl.root()->childNodes().size(), rootChildren) << "no second photograph or material set";
    EXPECT_EQ(impl.renderer()->mode(), QStereoForwardRenderer::Mode::StereoImage);

    ASSERT_TRUE(viewer.waitForLoader());
    EXPECT_EQ(impl.sceneLoader()->status(), QSceneLoader::Ready);
    EXPECT_TRUE(waitUntil([&] { return firstModel.isNull() && firstLoader.isNull(); }))
        << "the first model goes once the new one is ready";
    EXPECT_EQ(impl.root()->childNodes().size(), rootChildren);
    ASSERT_NE(impl.sceneLoader()->entity("Only_Chrome"), nullptr);
    EXPECT_EQ(materialsOf(impl.sceneLoader()->entity("Only_Chrome")),
              std::vector{impl.materials().value("Chrome")});
}

TEST(Qt3DImpl, AModelThatFailsToLoadKeepsTheModelShownBeforeAndWarnsWithFileAndStatus) {
    QTemporaryDir dir;
    // Past our own checks (a glTF that is no JSON no longer is): Qt 3D's loader fails on it.
    const QString path = dir.filePath("broken.fbx");
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("Kaydara FBX Binary  \0\x1a\0", 23) + QByteArray(40, '\xff'));
    broken.close();

    Viewer viewer;
    ASSERT_TRUE(viewer.waitForLoader());
    QSceneLoader* shown = viewer.impl.sceneLoader();
    Qt3DCore::QEntity* shownEntity = viewer.impl.modelEntity();
    const QStringList shownNames = shown->entityNames();
    QSignalSpy failed(&viewer.impl, &Qt3DImpl::modelLoadFailed);
    testing_support::MessageCapture capture;
    viewer.impl.loadModel(QUrl::fromLocalFile(path));
    ASSERT_TRUE(failed.wait(kLoadTimeoutMs));
    const QStringList warnings = capture.warnings();

    EXPECT_EQ(viewer.impl.sceneLoader(), shown);
    EXPECT_EQ(viewer.impl.modelEntity(), shownEntity);
    EXPECT_EQ(viewer.impl.sceneLoader()->status(), QSceneLoader::Ready);
    EXPECT_EQ(viewer.impl.sceneLoader()->entityNames(), shownNames);
    EXPECT_TRUE(failed.first().first().toString().contains(path));
    const QStringList ours = warnings.filter("Could not load the model");
    ASSERT_EQ(ours.size(), 1) << warnings.join("\n").toStdString();
    EXPECT_TRUE(ours.front().contains(path)) << ours.front().toStdString();
    EXPECT_TRUE(ours.front().contains("Error")) << ours.front().toStdString();
}

// The photograph quads and the output quad carry two-component positions,
// from which Qt 3D cannot compute a bounding volume; it used to warn about
// each of them from its job threads at every start.
TEST(Qt3DImpl, StartsWithoutBoundingVolumeWarnings) {
    testing_support::MessageCapture capture;
    Viewer viewer;
    qt3d_testing::FrameCounter frames(viewer.impl.root());
    ASSERT_TRUE(viewer.waitForLoader());
    ASSERT_TRUE(frames.waitForFrames(10));
    viewer.impl.renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    ASSERT_TRUE(frames.waitForFrames(10));
    const QStringList warnings = capture.warnings();
    EXPECT_TRUE(warnings.filter("bounding volume").isEmpty()) << warnings.join("\n").toStdString();
}

// Qt 3D's glTF reader recurses through the node graph: a cycle overflowed the
// stack and killed the viewer. It also opens any path a file names. Such files
// are refused before the reader sees them, and the model on show stays.
TEST(Qt3DImpl, AGltfWhoseNodeGraphIsNoTreeIsRefusedAndTheShownModelStays) {
    using qt3d_testing::GltfNode;
    const struct {
        const char* file;
        std::vector<GltfNode> nodes;
        bool binary;
        const char* reason;
    } cases[] = {
        {"cycle.gltf", {{"A_Chrome", {0, 0, 5}, 1, {1}}, {"B_Chrome", {1, 0, 5}, 1, {0}}}, false, "cycle"},
        {"cycle.glb", {{"A_Chrome", {0, 0, 5}, 1, {1}}, {"B_Chrome", {1, 0, 5}, 1, {0}}}, true, "cycle"},
        {"out-of-range.gltf", {{"A_Chrome", {0, 0, 5}, 1, {7}}}, false, "not one of its 1 nodes"},
        {"shared.gltf",
         {{"A_Chrome", {0, 0, 5}, 1, {2}}, {"B_Chrome", {1, 0, 5}, 1, {2}}, {"C_Chrome", {2, 0, 5}}},
         false,
         "child of both"},
    };
    QTemporaryDir dir;
    Viewer viewer;
    qt3d_testing::FrameCounter frames(viewer.impl.root());
    ASSERT_TRUE(viewer.waitForLoader());
    QSceneLoader* shown = viewer.impl.sceneLoader();
    ASSERT_EQ(shown->status(), QSceneLoader::Ready);
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        qt3d_testing::writeSquaresGltf(path, c.nodes, {.binary = c.binary});
        testing_support::MessageCapture capture;
        EXPECT_FALSE(viewer.impl.loadModel(QUrl::fromLocalFile(path))) << c.file;
        EXPECT_EQ(viewer.impl.sceneLoader(), shown) << c.file;
        const QStringList refused = capture.warnings().filter("Could not load the model");
        ASSERT_EQ(refused.size(), 1) << c.file << ": " << capture.warnings().join("\n").toStdString();
        EXPECT_TRUE(refused.front().contains(path)) << refused.front().toStdString();
        EXPECT_TRUE(refused.front().contains(QLatin1String(c.reason))) << refused.front().toStdString();
    }
    // Files that name data outside themselves, or whose GLB parts run past the end.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* reason;
    } rawCases[] = {
        {"passwd.gltf",
         R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../../../../etc/passwd","byteLength":8}]})",
         "outside the model's folder"},
        {"absolute.gltf", R"({"asset":{"version":"2.0"},"images":[{"uri":"/etc/passwd"}]})",
         "outside the model's folder"},
        {"cut.glb", QByteArray("glTF\2\0\0\0\x40\0\0\0", 12), "length of 64 bytes"},
    };
    for (const auto& c : rawCases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        testing_support::MessageCapture capture;
        EXPECT_FALSE(viewer.impl.loadModel(QUrl::fromLocalFile(path))) << c.file;
        EXPECT_EQ(viewer.impl.sceneLoader(), shown) << c.file;
        const QStringList refused = capture.warnings().filter("Could not load the model");
        ASSERT_EQ(refused.size(), 1) << c.file << ": " << capture.warnings().join("\n").toStdString();
        EXPECT_TRUE(refused.front().contains(QLatin1String(c.reason))) << refused.front().toStdString();
    }
    // Still rendering, still showing the model it had.
    EXPECT_TRUE(frames.waitForFrames());
    EXPECT_EQ(shown->status(), QSceneLoader::Ready);
    EXPECT_FALSE(shown->entityNames().isEmpty());
}

// Sound files pass the check and go to Qt 3D's own glTF reader. Whether they
// should go to the assimp importer instead (which gives the OBJ and FBX models
// pickable, lit geometry) was decided here: Qt 3D 6.4's assimp scene importer
// takes neither .gltf nor .glb ("Found no suitable importer plugin"), and Qt
// 3D has no reader for GLB at all, so glTF stays with Qt 3D's reader, behind
// the checks, and a GLB file reaches it unpacked into glTF, buffer and images.
TEST(Qt3DImpl, SoundGltfFilesPassTheCheckAndReachQt3DsReader) {
    const struct {
        const char* file;
        qt3d_testing::GltfOptions options;
    } cases[] = {
        {"textured.gltf", {.textured = true}},
        {"data-uri.gltf", {.dataUri = true}},
        {"box.glb", {.binary = true}},
        {"textured.glb", {.textured = true, .binary = true}},
    };
    QTemporaryDir dir;
    Viewer viewer;
    ASSERT_TRUE(viewer.waitForLoader());
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        qt3d_testing::writeSquaresGltf(path, {{"Box_Plate", {0, 0, 5}, 1, {1}}, {"Lid_Chrome", {0, 1, 5}}},
                                       c.options);
        testing_support::MessageCapture capture;
        QSignalSpy loaded(&viewer.impl, &Qt3DImpl::modelLoaded);
        QSignalSpy failed(&viewer.impl, &Qt3DImpl::modelLoadFailed);
        ASSERT_TRUE(viewer.impl.loadModel(QUrl::fromLocalFile(path))) << c.file;
        ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, kLoadTimeoutMs))
            << c.file;
        ASSERT_EQ(loaded.size(), 1) << c.file;
        QSceneLoader* loader = viewer.impl.sceneLoader();
        EXPECT_EQ(loader->status(), QSceneLoader::Ready) << c.file;
        EXPECT_EQ(Qt3DImpl::openedUrl(loader).toLocalFile(), path) << c.file;
        EXPECT_NE(loader->entity("Box_Plate"), nullptr) << c.file;
        EXPECT_NE(loader->entity("Lid_Chrome"), nullptr) << c.file;
        EXPECT_EQ(materialsOf(loader->entity("Lid_Chrome")),
                  std::vector{viewer.impl.materials().value("Chrome")})
            << c.file;
    }
}

TEST(Qt3DImpl, ImageMeshesFollowTheWindowAndThePhotograph) {
    Viewer viewer;
    Qt3DImpl& impl = viewer.impl;
    // The bundle's photograph is 3840 x 2160 once its texture has loaded.
    EXPECT_TRUE(
        waitUntil([&] { return impl.leftImageMesh()->imageSize() == QVector2D(3840, 2160); }, kLoadTimeoutMs))
        << impl.leftImageMesh()->imageSize().x();
    EXPECT_EQ(impl.rightImageMesh()->imageSize(), QVector2D(3840, 2160));

    impl.window()->resize(500, 250);
    EXPECT_TRUE(waitUntil([&] { return impl.leftImageMesh()->viewportSize() == QVector2D(500, 250); }));
    EXPECT_EQ(impl.rightImageMesh()->viewportSize(), QVector2D(500, 250));
}

TEST(Qt3DImpl, CursorToggleHidesTheCursorAndPausesPicking) {
    Viewer viewer;
    viewer.impl.setCursorVisible(false);
    EXPECT_FALSE(viewer.impl.cursor()->isEnabled());
    EXPECT_FALSE(viewer.impl.picker()->isEnabled());
    viewer.impl.setCursorVisible(true);
    EXPECT_TRUE(viewer.impl.cursor()->isEnabled());
    EXPECT_TRUE(viewer.impl.picker()->isEnabled());
}
