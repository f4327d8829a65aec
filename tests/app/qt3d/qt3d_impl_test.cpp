// Scene assembly: the entity tree, the camera link, model loading and the
// replacement of the model's materials by name.
#include "common/stereo_camera.h"
#include "cursor_entity.h"
#include "frame_counter.h"
#include "glossy_material.h"
#include "matrix_conversion.h"
#include "metal_rough_material.h"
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
#include <Qt3DRender/QTexture>
#include <gtest/gtest.h>
#include <optional>

using Qt3DRender::QSceneLoader;
using testing_support::waitUntil;

namespace {

// Loading happens on Qt 3D's loader threads; decoding the 3840 x 2160
// photograph alone takes them tens of seconds on a busy machine. The waits end
// as soon as the load is done; this bounds only a load that never finishes.
constexpr int kLoadTimeoutMs = 90000;

// A shown 3D part with its camera: Qt 3D only loads scenes once its window is up.
struct Viewer {
    // Declared before `impl`, which is handed its address in the constructor. Members are
    // destroyed in reverse order, so the camera outlives the 3D part that is linked to it.
    // Swapping the two would turn that round.
    all::StereoCamera camera;
    Qt3DImpl impl;

    Viewer() {
        // Set before the view matrices are computed, so that the matrices `initialize` finds were
        // made with this setting.
        camera.viewShearEnabled = false;
        camera.updateViewMatrices();
        impl.window()->resize(400, 300);
        impl.initialize(&camera);
        impl.window()->show();
    }

    // Runs the event loop until the scene loader reaches a final status. True means only that
    // loading ended: Error counts as well as Ready, so a test that needs the model must check the
    // status too. It dereferences `sceneLoader()` on each poll, and that is null once a glTF or
    // GLB file has been imported, so call it before such a load.
    bool waitForLoader(int timeoutMs = kLoadTimeoutMs) {
        return waitUntil(
            [this] {
                const auto status = impl.sceneLoader()->status();
                return status == QSceneLoader::Ready || status == QSceneLoader::Error;
            },
            timeoutMs);
    }
};

// Keeps the order of the entity's component list, which lets a test tell not just which materials
// are attached but also that a replacement comes after those left in place. The vector holds
// pointers, so comparisons are by identity.
std::vector<Qt3DRender::QMaterial*> materialsOf(Qt3DCore::QEntity* entity) {
    const auto list = entity->componentsOfType<Qt3DRender::QMaterial>();
    return {list.begin(), list.end()};
}

// The entity of the node `name` of an imported model.
Qt3DCore::QEntity* nodeEntity(Qt3DImpl& impl, const QString& name) {
    // `findChild` searches the whole subtree, so a node nested under another imported node is
    // found too. Null stands both for no model and for no such name.
    return impl.modelEntity() ? impl.modelEntity()->findChild<Qt3DCore::QEntity*>(name) : nullptr;
}

// The materials an imported node draws with: its primitives' entities'.
std::vector<Qt3DRender::QMaterial*> nodeMaterials(Qt3DCore::QEntity* node) {
    // Looks exactly one level down: a material on the node itself, or on a grandchild, is not
    // collected. A null node gives an empty list, so a test that looks up a missing node fails its
    // comparison instead of crashing.
    std::vector<Qt3DRender::QMaterial*> materials;
    if (!node)
        return materials;
    // Child nodes include components, such as materials parented to the entity, and these are no
    // entities; the cast skips them.
    for (Qt3DCore::QNode* child : node->childNodes())
        if (auto* part = qobject_cast<Qt3DCore::QEntity*>(child))
            for (Qt3DRender::QMaterial* material : part->componentsOfType<Qt3DRender::QMaterial>())
                materials.push_back(material);
    return materials;
}

// Loads a model the user names and waits for it to be on show or refused:
// the message of the refusal, or nothing.
std::optional<QString> loadAndWait(Qt3DImpl& impl, const QString& path) {
    // Both spies are in place before the load starts, so an outcome signalled from within
    // `loadModel` itself is not lost.
    QSignalSpy loaded(&impl, &Qt3DImpl::modelLoaded);
    QSignalSpy failed(&impl, &Qt3DImpl::modelLoadFailed);
    impl.loadModel(QUrl::fromLocalFile(path));
    // A timeout is reported as text too, so that it can't pass for success: callers expecting
    // `std::nullopt` fail, and those expecting a refusal fail when they look for the path in the
    // message.
    if (!waitUntil([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, kLoadTimeoutMs))
        return QStringLiteral("neither loaded nor refused");
    // The first argument of the first emission is the message for the user.
    if (!failed.isEmpty())
        return failed.first().first().toString();
    return std::nullopt;
}

} // namespace

// Needs no loaded model: what is checked here must hold as soon as `initialize` has returned, so
// the test doesn't wait for the loader.
TEST(Qt3DImpl, InitializeBuildsTheSceneAndLinksTheCamera) {
    Viewer viewer;
    Qt3DImpl& impl = viewer.impl;

    EXPECT_EQ(impl.window()->activeFrameGraph(), impl.renderer());
    EXPECT_EQ(impl.window()->renderSettings()->pickingSettings()->pickMethod(),
              Qt3DRender::QPickingSettings::TrianglePicking);
    EXPECT_EQ(impl.renderer()->camera(), impl.proxyCamera());
    EXPECT_EQ(impl.proxyCamera()->parentNode(), impl.root());
    EXPECT_EQ(impl.cursor()->parentNode(), impl.root());
    // The model hangs under an entity of its own between it and the root, and the picker sits on
    // that entity. The model below can therefore be exchanged without touching the picker or the
    // root's list of children.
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
    // glm stores matrices by column: `frame[3]` is the position and `frame[2]` the viewing
    // direction. That direction is (0, -1, 2) divided by its length, the square root of 5, which
    // gives -0.4472 and 0.8944. From height 5 at z = -10 it falls by half a unit per unit of z, so
    // the line of sight meets height 0 at z = 0.
    EXPECT_NEAR(frame[3][0], 0.2f, 1e-6f);
    EXPECT_NEAR(frame[3][1], 5.0f, 1e-6f);
    EXPECT_NEAR(frame[3][2], -10.0f, 1e-6f);
    EXPECT_NEAR(frame[2][1], -0.4472f, 1e-4f);
    EXPECT_NEAR(frame[2][2], 0.8944f, 1e-4f);

    // The camera reached both eyes.
    EXPECT_TRUE(qFuzzyCompare(impl.proxyCamera()->leftTransform->matrix(),
                              toQMatrix4x4(viewer.camera.leftViewMatrix).inverted()));
    // A view matrix takes world coordinates to the eye, while an entity's transform places the eye
    // in the world, hence the inverse.
    EXPECT_TRUE(qFuzzyCompare(impl.proxyCamera()->rightTransform->matrix(),
                              toQMatrix4x4(viewer.camera.rightViewMatrix).inverted()));

    // The photograph's two entities carry their eye's layer and the shared one.
    QStringList names;
    for (Qt3DCore::QNode* child : impl.root()->childNodes())
        if (auto* entity = qobject_cast<Qt3DCore::QEntity*>(child);
            entity && entity->objectName().endsWith("Image")) {
            // Collecting the names keeps the loop from passing on nothing: if no child matched,
            // the expectations inside would not run, but the list comparison below would fail. It
            // also fixes the number and order of the image entities.
            names << entity->objectName();
            EXPECT_TRUE(entity->components().contains(impl.renderer()->stereoImageLayer()));
            EXPECT_TRUE(entity->components().contains(impl.stereoImageMaterial()));
        }
    EXPECT_EQ(names, (QStringList{"Left Image", "Right Image"}));

    ASSERT_EQ(impl.materials().size(), 9);
    for (const all::ShowroomMaterial& entry : all::kShowroomMaterials) {
        // `value` gives null for an unknown key, so a name missing from the hash fails the next
        // line. Together with the size check this ties the hash to the table of showroom
        // materials.
        Qt3DRender::QMaterial* material = impl.materials().value(entry.name.toString());
        ASSERT_NE(material, nullptr) << entry.name.toString().toStdString();
        EXPECT_EQ(material->parentNode(), impl.root());
    }
}

TEST(Qt3DImpl, DisparityAndFocusReachBothEyesThroughTheViewSignal) {
    Viewer viewer;
    QStereoProxyCamera* proxy = viewer.impl.proxyCamera();
    // Copies from before the change. Without them, the comparisons below could not show that the
    // update moved anything.
    const QMatrix4x4 leftLens = proxy->leftLens->projectionMatrix();
    const QMatrix4x4 rightTransform = proxy->rightTransform->matrix();

    viewer.camera.eyeDisparity = 0.5f;
    viewer.camera.focusPlane = 4.0f;
    // The only call between the change and the checks. No event loop runs in between, so the proxy
    // camera has to be updated before this call returns.
    viewer.camera.updateViewMatrices();

    const QMatrix4x4 projection = toQMatrix4x4(viewer.camera.projectionMatrix);
    // Half the eye distance divided by the focus distance: 0.25 / 4 = 0.0625. The left eye's
    // projection is sheared by +0.0625 and the right eye's by -0.0625.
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
    // The disparity and focus are unchanged, so the expected shear is still 0.0625; only the
    // projection it multiplies is new.
    viewer.camera.updateProjectionMatrix();
    EXPECT_TRUE(
        qFuzzyCompare(proxy->leftLens->projectionMatrix(), toQMatrix4x4(viewer.camera.projectionMatrix) *
                                                               QStereoProxyCamera::horizontalShear(shift)));
}

TEST(Qt3DImpl, LoadedEntitiesGetTheShowroomMaterialNamedByTheirSuffix) {
    QTemporaryDir dir;
    const QString path = dir.filePath("squares.gltf");
    // Three kinds of name: a suffix that is a key of the material hash ("CarPaint"), an empty
    // suffix after the underscore, and no underscore at all. Only the first may lead to a
    // replacement.
    qt3d_testing::writeSquaresGltf(path, {{"X_CarPaint", {0, 0, 5}}, {"Y_", {1, 0, 5}}, {"Z", {2, 0, 5}}});

    Viewer viewer;
    ASSERT_TRUE(viewer.waitForLoader());
    ASSERT_EQ(loadAndWait(viewer.impl, path), std::nullopt);

    Qt3DCore::QEntity* x = nodeEntity(viewer.impl, "X_CarPaint");
    Qt3DCore::QEntity* y = nodeEntity(viewer.impl, "Y_");
    Qt3DCore::QEntity* z = nodeEntity(viewer.impl, "Z");
    ASSERT_TRUE(x && y && z);
    // Compares pointers: the node must use the very material held in `materials()`, not a copy
    // with equal values.
    EXPECT_EQ(nodeMaterials(x), std::vector{viewer.impl.materials().value("CarPaint")});
    ASSERT_EQ(nodeMaterials(y).size(), 1u);
    EXPECT_NE(qobject_cast<MetalRoughMaterial*>(nodeMaterials(y).front()), nullptr)
        << "the empty suffix names nothing: the file's own material";
    ASSERT_EQ(nodeMaterials(z).size(), 1u);
    EXPECT_NE(qobject_cast<MetalRoughMaterial*>(nodeMaterials(z).front()), nullptr);
    EXPECT_TRUE(viewer.impl.modelNeedsLight()) << "its own materials take the headlight";
}

// Calls the static `replaceMaterial` on hand-made entities, with no window and no loading, because
// it needs an entity with two materials in a known order.
TEST(Qt3DImpl, OnlyTheFirstMaterialIsReplaced) {
    QHash<QString, Qt3DRender::QMaterial*> materials;
    Qt3DCore::QEntity root;
    // Parented to the root and not to the entity that will use it, so its lifetime doesn't hang on
    // that entity. The stack-allocated root deletes everything created below it.
    auto* replacement = new Qt3DExtras::QPhongMaterial(&root);
    materials.insert("Tire", replacement);

    auto* entity = new Qt3DCore::QEntity(&root);
    auto* first = new Qt3DExtras::QPhongMaterial(entity);
    auto* second = new Qt3DExtras::QPhongMaterial(entity);
    entity->addComponent(first);
    entity->addComponent(second);

    // The key is what follows the underscore, "Tire"; the same word after the hyphen plays no
    // part. `first` is taken off and the replacement is added at the end, which is why the
    // expected order is `second`, then `replacement`.
    Qt3DImpl::replaceMaterial(entity, "Wheels-Tire_Tire", materials);
    EXPECT_EQ(materialsOf(entity), (std::vector<Qt3DRender::QMaterial*>{second, replacement}));

    // Case matters, and without a material there is nothing to replace.
    auto* other = new Qt3DCore::QEntity(&root);
    auto* own = new Qt3DExtras::QPhongMaterial(other);
    other->addComponent(own);
    // The suffix "tire" is not the key "Tire", so the entity keeps its own material.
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
    // Set before the load so that the test can tell whether loading puts the renderer back into
    // another mode.
    impl.renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    const auto materials = impl.materials();
    StereoImageMaterial* photograph = impl.stereoImageMaterial();
    CursorEntity* cursor = impl.cursor();
    // `QPointer` turns null when its object is deleted. That makes the deletion itself observable,
    // where a plain pointer would dangle.
    QPointer<Qt3DCore::QEntity> firstModel = impl.modelEntity();
    QPointer<QSceneLoader> firstLoader = impl.sceneLoader();
    // Counts only direct children of the root. The model lies one level deeper, so this number
    // must be the same before, during and after the exchange.
    const int rootChildren = impl.root()->childNodes().size();

    QSignalSpy loaded(&impl, &Qt3DImpl::modelLoaded);
    impl.loadModel(QUrl::fromLocalFile(path));
    // From here to the mode check nothing runs the event loop, so these lines see the state just
    // after the load was requested: the old model still exists, and everything around it is
    // untouched.
    EXPECT_FALSE(firstModel.isNull()) << "on show until the new model is ready";
    EXPECT_EQ(impl.materials(), materials);
    EXPECT_EQ(impl.stereoImageMaterial(), photograph);
    EXPECT_EQ(impl.cursor(), cursor);
    EXPECT_EQ(impl.root()->childNodes().size(), rootChildren) << "no second photograph or material set";
    EXPECT_EQ(impl.renderer()->mode(), QStereoForwardRenderer::Mode::StereoImage);

    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_EQ(impl.modelUrl(), QUrl::fromLocalFile(path));
    // The old model and its loader may be deleted some time after `modelLoaded` was emitted, so
    // this waits instead of checking at once.
    EXPECT_TRUE(waitUntil([&] { return firstModel.isNull() && firstLoader.isNull(); }))
        << "the first model goes once the new one is ready";
    EXPECT_EQ(impl.root()->childNodes().size(), rootChildren);
    EXPECT_EQ(nodeMaterials(nodeEntity(impl, "Only_Chrome")), std::vector{impl.materials().value("Chrome")});
}

TEST(Qt3DImpl, AModelThatFailsToLoadKeepsTheModelShownBeforeAndWarnsWithFileAndReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.fbx");
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The length is given because the literal contains zero bytes: 20 characters of text plus
    // three more bytes make 23, and without it the array would end at the first zero. The file
    // thus starts with the binary FBX signature, and the 40 bytes of 0xff after it make no sense
    // as content.
    broken.write(QByteArray("Kaydara FBX Binary  \0\x1a\0", 23) + QByteArray(40, '\xff'));
    // Closing flushes the buffered bytes to disk before the loader opens the file.
    broken.close();

    Viewer viewer;
    ASSERT_TRUE(viewer.waitForLoader());
    QSceneLoader* shown = viewer.impl.sceneLoader();
    Qt3DCore::QEntity* shownEntity = viewer.impl.modelEntity();
    const QStringList shownNames = shown->entityNames();
    QSignalSpy failed(&viewer.impl, &Qt3DImpl::modelLoadFailed);
    // Installed after the first model has finished loading, so warnings from start-up are not
    // counted against the broken file.
    testing_support::MessageCapture capture;
    viewer.impl.loadModel(QUrl::fromLocalFile(path));
    // `wait` reacts only to an emission that comes after it was called. This relies on the refusal
    // arriving through the event loop and not from within `loadModel`.
    ASSERT_TRUE(failed.wait(kLoadTimeoutMs));
    const QStringList warnings = capture.warnings();

    EXPECT_EQ(viewer.impl.sceneLoader(), shown);
    EXPECT_EQ(viewer.impl.modelEntity(), shownEntity);
    EXPECT_EQ(viewer.impl.sceneLoader()->status(), QSceneLoader::Ready);
    EXPECT_EQ(viewer.impl.sceneLoader()->entityNames(), shownNames);
    EXPECT_TRUE(failed.first().first().toString().contains(path));
    // Qt or its plugins may warn as well, so only the program's own message is counted, and it
    // must appear exactly once.
    const QStringList ours = warnings.filter("Could not load the model");
    ASSERT_EQ(ours.size(), 1) << warnings.join("\n").toStdString();
    EXPECT_TRUE(ours.front().contains(path)) << ours.front().toStdString();
    EXPECT_TRUE(ours.front().contains("does not read")) << ours.front().toStdString();
}

// The photograph quads and the output quad carry two-component positions,
// from which Qt 3D cannot compute a bounding volume; it used to warn about
// each of them from its job threads at every start.
TEST(Qt3DImpl, StartsWithoutBoundingVolumeWarnings) {
    // Created before the viewer so that it also catches what is logged while the scene is built
    // and the window first shown.
    testing_support::MessageCapture capture;
    Viewer viewer;
    qt3d_testing::FrameCounter frames(viewer.impl.root());
    ASSERT_TRUE(viewer.waitForLoader());
    // The warnings came from job threads, so frames have to be processed before their absence
    // means anything. The same is done again after the switch to the photograph.
    ASSERT_TRUE(frames.waitForFrames(10));
    viewer.impl.renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    ASSERT_TRUE(frames.waitForFrames(10));
    const QStringList warnings = capture.warnings();
    EXPECT_TRUE(warnings.filter("bounding volume").isEmpty()) << warnings.join("\n").toStdString();
}

// Files the importer refuses (node graphs that are no tree, data outside the
// model's folder, GLB parts past the end) end in their reason; the model on
// show stays, and Qt 3D goes on rendering it.
TEST(Qt3DImpl, ARefusedFileKeepsTheShownModelAndSaysWhy) {
    using qt3d_testing::GltfNode;
    // A node's last list holds the indices of its children. In the cycle files, node 0 names 1 and
    // node 1 names 0; "out-of-range" names child 7 where there is one node; in "shared", nodes 0
    // and 1 both claim node 2.
    const struct {
        const char* file;
        std::vector<GltfNode> nodes;
        bool binary;
        const char* reason;
    } cases[] = {
        {"cycle.gltf",
         {{"A_Chrome", {0, 0, 5}, 1, {1}}, {"B_Chrome", {1, 0, 5}, 1, {0}}},
         false,
         "nodes in a cycle"},
        {"cycle.glb",
         {{"A_Chrome", {0, 0, 5}, 1, {1}}, {"B_Chrome", {1, 0, 5}, 1, {0}}},
         true,
         "nodes in a cycle"},
        {"out-of-range.gltf", {{"A_Chrome", {0, 0, 5}, 1, {7}}}, false, "names child 7 of 1"},
        {"shared.gltf",
         {{"A_Chrome", {0, 0, 5}, 1, {2}}, {"B_Chrome", {1, 0, 5}, 1, {2}}, {"C_Chrome", {2, 0, 5}}},
         false,
         "more than one parent"},
    };
    QTemporaryDir dir;
    Viewer viewer;
    qt3d_testing::FrameCounter frames(viewer.impl.root());
    ASSERT_TRUE(viewer.waitForLoader());
    QSceneLoader* shown = viewer.impl.sceneLoader();
    // `waitForLoader` also returns true on Error, but this test needs a model that really is on
    // show.
    ASSERT_EQ(shown->status(), QSceneLoader::Ready);
    // The `ASSERT` lines inside leave only this lambda, so one failing file does not keep the
    // remaining ones from being tried.
    const auto expectRefused = [&](const QString& path, const char* reason) {
        // A fresh capture per file, so the count of one warning below applies to that file alone.
        testing_support::MessageCapture capture;
        const std::optional<QString> refusal = loadAndWait(viewer.impl, path);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->contains(path)) << refusal->toStdString();
        EXPECT_TRUE(refusal->contains(QLatin1String(reason))) << refusal->toStdString();
        EXPECT_EQ(viewer.impl.sceneLoader(), shown);
        EXPECT_EQ(capture.warnings().filter("Could not load the model").size(), 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        qt3d_testing::writeSquaresGltf(path, c.nodes, {.binary = c.binary});
        expectRefused(path, c.reason);
    }
    // Files written byte for byte. "cut.glb" is just the 12-byte GLB header: the magic, version 2
    // and a total length of 0x40, so it announces 64 bytes and has 12. Its length is passed
    // explicitly because of the zero bytes; the JSON texts contain none.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* reason;
    } rawCases[] = {
        {"passwd.gltf",
         R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../../../../etc/passwd","byteLength":8}]})",
         "model's folder"},
        {"absolute.gltf", R"({"asset":{"version":"2.0"},"images":[{"uri":"/etc/passwd"}]})",
         "outside the model's folder"},
        {"cut.glb", QByteArray("glTF\2\0\0\0\x40\0\0\0", 12), "shorter than its header"},
    };
    for (const auto& c : rawCases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        expectRefused(path, c.reason);
    }
    // Still rendering, still showing the model it had.
    EXPECT_TRUE(frames.waitForFrames());
    // `shown` is the loader from before all the refusals, and `expectRefused` checked after each
    // that it is still the current one.
    EXPECT_EQ(shown->status(), QSceneLoader::Ready);
    EXPECT_FALSE(shown->entityNames().isEmpty());
}

// glTF and GLB files, textured or with their data inside, go through the
// importer; their nodes keep their names, so the showroom materials named by
// a suffix still apply.
TEST(Qt3DImpl, SoundGltfFilesAreImported) {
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
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // The lid is a child of the box (index 1), so finding both also shows that the node
        // hierarchy was kept.
        qt3d_testing::writeSquaresGltf(path, {{"Box_Plate", {0, 0, 5}, 1, {1}}, {"Lid_Chrome", {0, 1, 5}}},
                                       c.options);
        ASSERT_EQ(loadAndWait(viewer.impl, path), std::nullopt);
        EXPECT_EQ(viewer.impl.modelUrl().toLocalFile(), path);
        // An imported file has no scene loader, unlike the bundled scene. Code that uses
        // `sceneLoader()` must expect null after such a load.
        EXPECT_EQ(viewer.impl.sceneLoader(), nullptr);
        EXPECT_NE(nodeEntity(viewer.impl, "Box_Plate"), nullptr);
        EXPECT_EQ(nodeMaterials(nodeEntity(viewer.impl, "Lid_Chrome")),
                  std::vector{viewer.impl.materials().value("Chrome")});
        EXPECT_TRUE(viewer.impl.modelBox().has_value());
    }
}

// A new load cancels one still running; only the last one is shown.
TEST(Qt3DImpl, ANewLoadCancelsTheOneRunning) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.gltf");
    const QString second = dir.filePath("second.gltf");
    qt3d_testing::writeSquaresGltf(first, {{"First", {0, 0, 5}}});
    qt3d_testing::writeSquaresGltf(second, {{"Second", {0, 0, 5}}});
    Viewer viewer;
    ASSERT_TRUE(viewer.waitForLoader());
    // Created once the bundled scene has loaded, since that load is not the one to be counted.
    QSignalSpy loaded(&viewer.impl, &Qt3DImpl::modelLoaded);
    viewer.impl.loadModel(QUrl::fromLocalFile(first));
    EXPECT_TRUE(viewer.impl.modelLoading());
    // No event loop runs between the two calls, so the first load has had no chance to be shown
    // when the second replaces it.
    viewer.impl.loadModel(QUrl::fromLocalFile(second));
    // Waits for loading to stop instead of for the first `modelLoaded`, so that a signal from the
    // first file would show up in the count below.
    ASSERT_TRUE(waitUntil([&] { return !viewer.impl.modelLoading(); }, kLoadTimeoutMs));
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(viewer.impl.modelUrl().toLocalFile(), second);
    EXPECT_NE(nodeEntity(viewer.impl, "Second"), nullptr);
    EXPECT_EQ(nodeEntity(viewer.impl, "First"), nullptr);
}

TEST(Qt3DImpl, ImageMeshesFollowTheWindowAndThePhotograph) {
    Viewer viewer;
    Qt3DImpl& impl = viewer.impl;
    // The bundle's photograph is read when it is first shown, and is 3840 x
    // 2160 once its texture has loaded.
    EXPECT_TRUE(impl.stereoImageMaterial()->texture->source().isEmpty()) << "read while the model is on show";
    impl.renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    EXPECT_TRUE(
        waitUntil([&] { return impl.leftImageMesh()->imageSize() == QVector2D(3840, 2160); }, kLoadTimeoutMs))
        << impl.leftImageMesh()->imageSize().x();
    // Checked without waiting: once the left mesh has the size, the right one must have it as
    // well.
    EXPECT_EQ(impl.rightImageMesh()->imageSize(), QVector2D(3840, 2160));

    // Differs from the initial 400 x 300 in both width and height, so a stale value in either
    // shows.
    impl.window()->resize(500, 250);
    EXPECT_TRUE(waitUntil([&] { return impl.leftImageMesh()->viewportSize() == QVector2D(500, 250); }));
    EXPECT_EQ(impl.rightImageMesh()->viewportSize(), QVector2D(500, 250));
}

// Switches off and on again, so that a toggle which only ever disables would fail too. The cursor
// and the picker have to change together both times.
TEST(Qt3DImpl, CursorToggleHidesTheCursorAndPausesPicking) {
    Viewer viewer;
    viewer.impl.setCursorVisible(false);
    EXPECT_FALSE(viewer.impl.cursor()->isEnabled());
    EXPECT_FALSE(viewer.impl.picker()->isEnabled());
    viewer.impl.setCursorVisible(true);
    EXPECT_TRUE(viewer.impl.cursor()->isEnabled());
    EXPECT_TRUE(viewer.impl.picker()->isEnabled());
}
