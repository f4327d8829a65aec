// The stereo frame graph: its passes, switches, layers and camera link.
#include "stereo_forward_renderer.h"
#include "stereo_output_entity.h"
#include "stereo_proxy_camera.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <Qt3DCore/QEntity>
#include <Qt3DRender/QCameraSelector>
#include <Qt3DRender/QClearBuffers>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QLayerFilter>
#include <Qt3DRender/QNoDraw>
#include <Qt3DRender/QNoPicking>
#include <Qt3DRender/QRenderTarget>
#include <Qt3DRender/QRenderTargetOutput>
#include <Qt3DRender/QRenderTargetSelector>
#include <Qt3DRender/QSortPolicy>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QViewport>
#include <gtest/gtest.h>

using namespace Qt3DRender;

namespace {

// Returns the direct children that are frame graph nodes, in child order. The cast is needed
// because other nodes can hang there too: the renderer is also the parent of its three layers, and
// counting those would break the checks below. Qt 3D walks the frame graph depth first, so an
// index in this list is also a place in the drawing order.
std::vector<QFrameGraphNode*> frameGraphChildren(Qt3DCore::QNode* node) {
    std::vector<QFrameGraphNode*> children;
    for (Qt3DCore::QNode* child : node->childNodes())
        if (auto* frameGraphNode = qobject_cast<QFrameGraphNode*>(child))
            children.push_back(frameGraphNode);
    return children;
}

template <typename T>
T* onlyChild(Qt3DCore::QNode* node) {
    // Uses EXPECT, not ASSERT, because gtest's fatal checks need a function that returns void.
    // With no child, or a first child of another type, the result is null, so callers test it
    // before going deeper. With several children the failure is recorded and the first one is
    // still returned.
    const auto children = frameGraphChildren(node);
    EXPECT_EQ(children.size(), 1u) << "under " << node->metaObject()->className();
    return children.empty() ? nullptr : qobject_cast<T*>(children.front());
}

// Target selector -> clear (colour and depth) -> sort back to front -> camera selector.
QCameraSelector* checkScenePass(QFrameGraphNode* node, QRenderTarget* eyeTarget) {
    // Walks down one eye's pass a node at a time and returns the camera selector at its end, so
    // that the caller can compare it with the one the renderer hands out. A null return stops the
    // walk before a missing node is dereferenced; the EXPECT before it has already recorded the
    // failure.
    auto* targetSelector = qobject_cast<QRenderTargetSelector*>(node);
    EXPECT_NE(targetSelector, nullptr);
    if (!targetSelector)
        return nullptr;
    EXPECT_EQ(targetSelector->target(), eyeTarget);
    auto* clear = onlyChild<QClearBuffers>(targetSelector);
    EXPECT_NE(clear, nullptr);
    if (!clear)
        return nullptr;
    // Depth has to be cleared along with colour: depth values left from the previous frame would
    // reject fragments of the new one.
    EXPECT_EQ(clear->buffers(), QClearBuffers::ColorDepthBuffer);
    auto* sort = onlyChild<QSortPolicy>(clear);
    EXPECT_NE(sort, nullptr);
    if (!sort)
        return nullptr;
    // Blended surfaces come out right only when what lies behind them is drawn first.
    EXPECT_EQ(sort->sortTypes(), QList<QSortPolicy::SortType>{QSortPolicy::BackToFront});
    return onlyChild<QCameraSelector>(sort);
}

} // namespace

TEST(QStereoForwardRenderer, BuildsTheEyePassesInOrderWithTheirSwitchesAndLayers) {
    // The node tree is inspected as the constructor leaves it; the test shows no window and draws
    // nothing.
    QStereoForwardRenderer renderer;
    EXPECT_EQ(renderer.mode(), QStereoForwardRenderer::Mode::Scene);
    EXPECT_EQ(renderer.camera(), nullptr);

    // The three layers belong to the renderer itself.
    for (QLayer* layer : {renderer.leftImageLayer(), renderer.rightImageLayer(), renderer.stereoImageLayer()})
        EXPECT_EQ(layer->parentNode(), &renderer);

    auto* viewport = onlyChild<QViewport>(&renderer);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->normalizedRect(), QRectF(0, 0, 1, 1));
    auto* surfaceSelector = onlyChild<QRenderSurfaceSelector>(viewport);
    ASSERT_NE(surfaceSelector, nullptr);
    // A new renderer is not tied to a window yet, so the selector has no surface.
    EXPECT_EQ(surfaceSelector->surface(), nullptr);

    const auto branches = frameGraphChildren(surfaceSelector);
    // ASSERT, since the next lines index up to 3. The order matters as well: the first two
    // branches fill the eye targets, and the output branch after them shows what those targets
    // hold.
    ASSERT_EQ(branches.size(), 4u);
    EXPECT_EQ(branches[0], renderer.sceneSwitch());
    EXPECT_EQ(branches[1], renderer.stereoImageSwitch());
    EXPECT_EQ(branches[2], renderer.outputSwitch());
    EXPECT_EQ(branches[3]->objectName(), QStringLiteral("Picking"));

    // Scene branch: drawn (its NoDraw disabled), the photograph's layer discarded.
    EXPECT_EQ(renderer.sceneSwitch()->objectName(), QStringLiteral("Scene"));
    EXPECT_FALSE(renderer.sceneSwitch()->isEnabled());
    auto* sceneFilter = onlyChild<QLayerFilter>(renderer.sceneSwitch());
    ASSERT_NE(sceneFilter, nullptr);
    EXPECT_EQ(sceneFilter->layers(), QList<QLayer*>{renderer.stereoImageLayer()});
    EXPECT_EQ(sceneFilter->filterMode(), QLayerFilter::DiscardAnyMatchingLayers);
    // Picking goes through the picking branch, not through the off-screen passes.
    auto* noPicking = onlyChild<QNoPicking>(sceneFilter);
    ASSERT_NE(noPicking, nullptr);
    // The left eye's pass comes first. Comparing the returned selectors with the renderer's
    // accessors proves that the nodes in the tree are the ones setCamera() redirects later.
    const auto scenePasses = frameGraphChildren(noPicking);
    ASSERT_EQ(scenePasses.size(), 2u);
    EXPECT_EQ(checkScenePass(scenePasses[0], renderer.leftEyeTarget()), renderer.leftCameraSelector());
    EXPECT_EQ(checkScenePass(scenePasses[1], renderer.rightEyeTarget()), renderer.rightCameraSelector());

    // Image branch: suppressed, one pass per eye accepting that eye's layer, no camera.
    EXPECT_EQ(renderer.stereoImageSwitch()->objectName(), QStringLiteral("Stereo Image"));
    EXPECT_TRUE(renderer.stereoImageSwitch()->isEnabled());
    const auto imagePasses = frameGraphChildren(renderer.stereoImageSwitch());
    ASSERT_EQ(imagePasses.size(), 2u);
    // Each row ties a pass to the target and layer of the same eye, so a pass that drew the left
    // picture into the right target would fail here.
    for (auto [pass, target, layer] :
         {std::tuple{imagePasses[0], renderer.leftEyeTarget(), renderer.leftImageLayer()},
          std::tuple{imagePasses[1], renderer.rightEyeTarget(), renderer.rightImageLayer()}}) {
        auto* targetSelector = qobject_cast<QRenderTargetSelector*>(pass);
        ASSERT_NE(targetSelector, nullptr);
        EXPECT_EQ(targetSelector->target(), target);
        auto* filter = onlyChild<QLayerFilter>(targetSelector);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->layers(), QList<QLayer*>{layer});
        EXPECT_EQ(filter->filterMode(), QLayerFilter::AcceptAnyMatchingLayers);
        // The filter is a leaf, so no camera transforms the quad. That works because the
        // photograph's vertices already run from -1 to 1. Nothing clears the target on this path
        // either; the quad covers all of it.
        EXPECT_TRUE(frameGraphChildren(filter).empty());
    }
}

TEST(QStereoForwardRenderer, EachEyeTargetHasItsOwnColourAndDepthTexturesFollowingTheSize) {
    QStereoForwardRenderer renderer;
    EXPECT_NE(renderer.leftEyeTarget(), renderer.rightEyeTarget());
    // One call must reach all four textures, the colour and depth of both eyes.
    renderer.setEyeTargetSize(QSize(640, 360));
    for (QRenderTarget* target : {renderer.leftEyeTarget(), renderer.rightEyeTarget()}) {
        const auto outputs = target->outputs();
        // Guards the two indexed reads below. Qt lists have a signed size, hence 2 here and 2u for
        // the std::vector results above.
        ASSERT_EQ(outputs.size(), 2);
        EXPECT_EQ(outputs[0]->attachmentPoint(), QRenderTargetOutput::Color0);
        EXPECT_EQ(outputs[1]->attachmentPoint(), QRenderTargetOutput::Depth);
        for (QRenderTargetOutput* output : outputs) {
            ASSERT_NE(output->texture(), nullptr);
            EXPECT_EQ(output->texture()->width(), 640);
            EXPECT_EQ(output->texture()->height(), 360);
        }
    }
    // The texture handed out for an eye must be the very object its target draws into; a separate
    // one would never receive the image.
    EXPECT_EQ(renderer.leftEyeTarget()->outputs()[0]->texture(), renderer.leftEyeTexture());
    EXPECT_EQ(renderer.rightEyeTarget()->outputs()[0]->texture(), renderer.rightEyeTexture());
}

TEST(QStereoForwardRenderer, SetModeTogglesTheSwitchesOnlyOnARealChange) {
    QStereoForwardRenderer renderer;
    // The spies are connected before the first change, so their counts are totals for the whole
    // test.
    QSignalSpy sceneToggles(renderer.sceneSwitch(), &Qt3DCore::QNode::enabledChanged);
    QSignalSpy imageToggles(renderer.stereoImageSwitch(), &Qt3DCore::QNode::enabledChanged);

    // The second, equal call must leave the switches alone, which is why both counts stay at 1.
    renderer.setMode(QStereoForwardRenderer::Mode::StereoImage);
    renderer.setMode(QStereoForwardRenderer::Mode::StereoImage);
    EXPECT_EQ(renderer.mode(), QStereoForwardRenderer::Mode::StereoImage);
    // The flags read the wrong way round because the switches suppress drawing: an enabled switch
    // turns its branch off. In StereoImage mode the scene is therefore enabled, meaning hidden,
    // and the photograph is disabled, meaning drawn.
    EXPECT_TRUE(renderer.sceneSwitch()->isEnabled());
    EXPECT_FALSE(renderer.stereoImageSwitch()->isEnabled());
    EXPECT_EQ(sceneToggles.count(), 1);
    EXPECT_EQ(imageToggles.count(), 1);

    renderer.setMode(QStereoForwardRenderer::Mode::Scene);
    EXPECT_EQ(renderer.mode(), QStereoForwardRenderer::Mode::Scene);
    EXPECT_FALSE(renderer.sceneSwitch()->isEnabled());
    EXPECT_TRUE(renderer.stereoImageSwitch()->isEnabled());
    // One toggle for each real change, two in all, although setMode() ran three times.
    EXPECT_EQ(sceneToggles.count(), 2);
}

TEST(QStereoForwardRenderer, ModeIsKnownToTheMetaTypeSystem) {
    // This compiles only while the enum is registered with Qt's meta-object system. The lookups
    // also pin the numbers behind the names, Scene to 0 and StereoImage to 1.
    const QMetaEnum mode = QMetaEnum::fromType<QStereoForwardRenderer::Mode>();
    EXPECT_STREQ(mode.valueToKey(0), "Scene");
    EXPECT_STREQ(mode.valueToKey(1), "StereoImage");
    EXPECT_TRUE(QMetaType::fromType<QStereoForwardRenderer::Mode>().isValid());
}

TEST(QStereoForwardRenderer, SetCameraPointsTheSelectorsAtTheEyesAndNullKeepsThem) {
    // Declared before the renderer and so destroyed after it: the camera, owned by root, outlives
    // the selectors that point at its eyes.
    Qt3DCore::QEntity root;
    auto* camera = new QStereoProxyCamera(&root);
    QStereoForwardRenderer renderer;
    QSignalSpy changes(&renderer, &QStereoForwardRenderer::cameraChanged);

    renderer.setCamera(camera);
    // Setting the same camera again must not signal.
    renderer.setCamera(camera);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(renderer.camera(), camera);
    EXPECT_EQ(renderer.leftCameraSelector()->camera(), camera->leftCamera);
    EXPECT_EQ(renderer.rightCameraSelector()->camera(), camera->rightCamera);

    // Dropping the camera counts as a change and signals, yet the selectors stay on the last eyes,
    // so the scene passes are not left without a camera.
    renderer.setCamera(nullptr);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(renderer.camera(), nullptr);
    EXPECT_EQ(renderer.leftCameraSelector()->camera(), camera->leftCamera);
    EXPECT_EQ(renderer.rightCameraSelector()->camera(), camera->rightCamera);
}

TEST(QStereoForwardRenderer, OutputBranchDrawsOnlyWhenTheOutputIsComposed) {
    Qt3DCore::QEntity root;
    QStereoForwardRenderer renderer;
    // The quad belongs to root, while the layer among its components that is checked first belongs
    // to the renderer.
    Qt3DCore::QEntity* quad = renderer.createOutputEntity(&root);
    EXPECT_EQ(quad->parentNode(), &root);
    // The scene passes discard the photograph's layer; the quad carries it so
    // that it never shows up inside an eye's image.
    EXPECT_TRUE(quad->components().contains(renderer.stereoImageLayer()));
    EXPECT_TRUE(quad->components().contains(renderer.outputLayer()));
    // With this layer the left image pass would accept the quad and draw it into the left eye's
    // target.
    EXPECT_FALSE(quad->components().contains(renderer.leftImageLayer()));

    // The default output is a composed one, so the branch starts out drawn. For QuadBuffer the
    // switch goes on and suppresses it, and going back to Anaglyph must bring it back.
    EXPECT_FALSE(renderer.outputSwitch()->isEnabled());
    renderer.setStereoOutput(StereoOutput::QuadBuffer);
    EXPECT_TRUE(renderer.outputSwitch()->isEnabled());
    renderer.setStereoOutput(StereoOutput::Anaglyph);
    EXPECT_FALSE(renderer.outputSwitch()->isEnabled());
}
