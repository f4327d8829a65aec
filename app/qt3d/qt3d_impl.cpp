/*
 * Runs the Qt 3D view: it builds the scene under one root entity, loads models into it, shows
 * stereo photos on one mesh per eye and chooses how the two eyes reach the screen. initialize()
 * comes before the rest, since it makes the root, the renderer and the proxy camera that the other
 * methods use or test for. A load parks the model on show in m_shownEntity, m_shownLoader and
 * m_shownUrl, then ends in pendingModelReady(), which drops the parked model, or in
 * pendingModelFailed(), which puts it back. Camera changes arrive as signals and are copied to the
 * proxy camera.
 */
#include "qt3d_impl.h"

#include "common/scene_folder.h"
#include "common/stereo_camera.h"
#include "common/stereo_output.h"
#include "common/stereo_photo.h"
#include "common/user_file_reason.h"
#include "cursor_entity.h"
#include "floating_window_rays.h"
#include "imported_model_entity.h"
#include "material_texture.h"
#include "model_import_task.h"
#include "measure_line_entity.h"
#include "picker.h"
#include "qt3d_logging.h"
#include "showroom_materials.h"
#include "stereo_forward_renderer.h"
#include "stereo_image_material.h"
#include "stereo_image_mesh.h"
#include "stereo_proxy_camera.h"
#include "stereo_surface_format.h"
#include "stereo_view_wiring.h"

#include <QFile>
#include <QMetaEnum>
#include <QPlatformSurfaceEvent>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QDirectionalLight>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QRayCaster>
#include <Qt3DRender/QSceneLoader>
#include <Qt3DRender/QTexture>
#include <algorithm>

namespace {

constexpr char kDefaultModel[] = "fbx/showroom2303.fbx";
constexpr char kStereoPhotograph[] = ":/13_3840x2160_sbs.jpg";

QString displayName(const QUrl& url) {
    return url.toDisplayString(QUrl::PreferLocalFile);
}

// Turns a URL into a path QFile can open: "qrc:/a/b.png" becomes ":/a/b.png" and a file URL
// becomes its plain path. Any other scheme gives an empty string.
QString localPath(const QUrl& url) {
    return url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
           : url.isLocalFile()                  ? url.toLocalFile()
                                                : QString();
}

// The showroom's reflections, which imported models reflect as well.
constexpr char16_t kEnvironmentMap[] = u":/gltf/venice1-env-spec0_05-512.png";
// How long a load runs before the window says how far it got.
constexpr int kProgressDelayMs = 400;

} // namespace

Qt3DImpl::Qt3DImpl()
    : m_window(new Qt3DExtras::Qt3DWindow) {
    // The window exists before the format is set, so the default alone would
    // not reach it: it gets the stereo request on its own format as well.
    applyStereoSurfaceFormat();
    m_window->setFormat(stereoSurfaceFormat(m_window->requestedFormat(), qgetenv("DISABLE_STEREO")));
    // eventFilter() waits for the window's platform surface to be created, as the format really
    // granted is known from then on.
    m_window->installEventFilter(this);
    // Files that take more than a moment say how far they got, until done.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_import)
            emit modelLoadProgress(displayName(m_importUrl), m_importPercent);
    });
}

Qt3DImpl::~Qt3DImpl() {
    // Closing the window ends a load still running.
    m_import.reset();
    // Both pointers turn null when their object is destroyed elsewhere, for instance when the
    // window went first, so deleting through them here cannot delete twice.
    delete m_root.data();
    delete m_window.data();
}

Qt3DExtras::Qt3DWindow* Qt3DImpl::window() const {
    return m_window;
}
QWindow* Qt3DImpl::renderWindow() const {
    return m_window;
}

Qt3DCore::QEntity* Qt3DImpl::root() const {
    return m_root;
}

// `camera` must not be null: it is moved to the start position and connected at once. The model
// entity made here is empty, so the first load already has something to park and to return to if
// it fails.
void Qt3DImpl::initialize(all::StereoCamera* camera, DefaultModel defaultModel) {
    m_camera = camera;
    delete m_root.data();
    m_root = new Qt3DCore::QEntity;

    const StereoViewWiring wiring = wireStereoView(*m_window, m_root, composedStereoOutputFromEnvironment());
    m_renderer = wiring.renderer;
    m_proxyCamera = wiring.proxyCamera;

    camera->transform[3] = glm::vec4(0.2f, 5.0f, -10.0f, 1.0f);
    camera->updateViewMatrices();
    camera->orientFromOffset(glm::vec3(0.0f, 0.5f, -1.0f));

    pushViewMatrices();
    connect(camera, &all::StereoCamera::OnViewChanged, this, &Qt3DImpl::pushViewMatrices);
    connect(camera, &all::StereoCamera::OnProjectionChanged, this, &Qt3DImpl::pushProjection);

    m_modelParent = new Qt3DCore::QEntity(m_root);
    m_modelEntity = new Qt3DCore::QEntity(m_modelParent);
    m_cursor = new CursorEntity(m_root, m_proxyCamera->leftCamera, m_window);
    m_picker = new Picker(m_modelParent, m_cursor);
    m_measureLine = new MeasureLineEntity(m_root);

    // The sky and the cursor are no surfaces to focus on: only the model's layer is cast against.
    m_modelLayer = new Qt3DRender::QLayer(m_modelParent);
    // Loaded entities are added below m_modelParent long after this. Recursion lets the layer
    // cover them too, without tagging each one.
    m_modelLayer->setRecursive(true);
    m_modelParent->addComponent(m_modelLayer);
    m_centreCaster = new Qt3DRender::QRayCaster(m_root);
    // Single shot means one cast per trigger() in surfaceAtViewCentre() instead of a cast in every
    // frame.
    m_centreCaster->setRunMode(Qt3DRender::QAbstractRayCaster::SingleShot);
    m_centreCaster->setFilterMode(Qt3DRender::QAbstractRayCaster::AcceptAnyMatchingLayers);
    m_centreCaster->addLayer(m_modelLayer);
    m_root->addComponent(m_centreCaster);
    connect(m_centreCaster, &Qt3DRender::QAbstractRayCaster::hitsChanged, this,
            [this](const Qt3DRender::QAbstractRayCaster::Hits& hits) {
                // A ray can pass through several surfaces, and the one nearest to the eye counts:
                // of hits at distances 12, 7 and 9 the second is kept. An empty list clears the
                // stored point, so looking past the model does not keep an old surface.
                const Qt3DRender::QRayCasterHit* nearest = nullptr;
                for (const Qt3DRender::QRayCasterHit& hit : hits)
                    if (!nearest || hit.distance() < nearest->distance())
                        nearest = &hit;
                m_centreSurface =
                    nearest ? std::optional<QVector3D>(nearest->worldIntersection()) : std::nullopt;
            });

    m_headlight = new Qt3DCore::QEntity(m_root);
    m_headlight->setObjectName(QStringLiteral("Headlight"));
    m_headlightLight = new Qt3DRender::QDirectionalLight;
    m_headlight->addComponent(m_headlightLight);
    m_headlight->setEnabled(false);
    // The first call above ran before the headlight existed and skipped it. Without this second
    // one the light would keep its default direction until the camera next moved.
    pushViewMatrices();

    m_window->setRootEntity(m_root);
    m_defaultModel = QUrl::fromLocalFile(all::sceneFilePath(QString::fromLatin1(kDefaultModel)));
    // loadModel() makes the stereo image entities itself. When no model is loaded they have to be
    // made here, because openStereoPhoto() refuses to work while m_imageMaterial is null.
    if (defaultModel == DefaultModel::Load)
        loadModel(m_defaultModel);
    else
        createStereoImage();
}

void Qt3DImpl::pushViewMatrices() {
    pushStereoCamera(*m_proxyCamera, *m_camera);
    if (m_headlightLight) {
        // Column 2 of the camera frame is the viewing direction.
        const glm::vec4 direction = m_camera->transform[2];
        m_headlightLight->setWorldDirection(QVector3D(direction.x, direction.y, direction.z));
    }
}

QUrl Qt3DImpl::openedUrl(const Qt3DRender::QSceneLoader* loader) {
    return loader ? loader->source() : QUrl();
}

// During a load m_sceneLoader already belongs to the pending model. This is therefore true while
// the showroom is still loading, and false as soon as the import of a user's file has begun, since
// an import has no scene loader.
bool Qt3DImpl::showsDefaultModel() const {
    return m_sceneLoader && m_sceneLoader->source() == m_defaultModel;
}

std::optional<ModelBox> Qt3DImpl::modelBox() const {
    return modelBounds(m_modelEntity);
}

void Qt3DImpl::setHeadlightEnabled(bool enabled) {
    if (m_headlight)
        m_headlight->setEnabled(enabled);
}

bool Qt3DImpl::headlightEnabled() const {
    return m_headlight && m_headlight->isEnabled();
}

// The test is by pointer: one material that is not among the shared ones in m_materials is enough
// for true. A model without materials gives false.
bool Qt3DImpl::modelNeedsLight() const {
    if (!m_modelEntity)
        return false;
    // Loaded by Qt 3D's reader or by the importer, the model's entities sit
    // below its entity.
    for (const Qt3DCore::QEntity* entity : m_modelEntity->findChildren<Qt3DCore::QEntity*>()) {
        for (Qt3DRender::QMaterial* material : entity->componentsOfType<Qt3DRender::QMaterial>())
            if (std::find(m_materials.cbegin(), m_materials.cend(), material) == m_materials.cend())
                return true;
    }
    return false;
}

void Qt3DImpl::pushProjection() {
    pushStereoProjection(*m_proxyCamera, *m_camera);
}

// The return value says that a load was started, not that it worked. The outcome comes later
// through modelLoaded or modelLoadFailed.
bool Qt3DImpl::loadModel(const QUrl& url) {
    // The photograph and the materials look the same for every model: made
    // once, whether or not this model loads.
    if (!m_imageMaterial)
        createStereoImage();
    if (m_materials.isEmpty())
        createMaterials();

    // Qt 3D's own readers read only the bundled showroom; every file the user
    // names goes through the importer.
    if (url != m_defaultModel && url.scheme() != QLatin1String("qrc")) {
        startImport(url);
        return true;
    }
    auto* loader = new Qt3DRender::QSceneLoader(m_modelParent);
    loader->setObjectName(QStringLiteral("Model Scene"));
    loader->setSource(url);
    connect(loader, &Qt3DRender::QSceneLoader::statusChanged, this,
            [this, loader] { onSceneStatus(loader); });
    // Registers the loader as m_sceneLoader. onSceneStatus() ignores loaders that are neither this
    // one nor the one kept for the sky, so its reports count from here on.
    beginPendingModel(url, loader);
    return true;
}

// Makes room for a new model. With A on show, opening B parks A and makes B pending; opening C
// before B is ready finds A still parked, drops B and leaves A alone. If C then fails, A comes
// back, not the half-loaded B.
void Qt3DImpl::beginPendingModel(const QUrl& url, Qt3DRender::QSceneLoader* loader) {
    // A load still running is dropped with its entity and loader (or import),
    // so it can no longer report back.
    if (m_import) {
        m_import->cancel();
        // release() empties m_import at once, so a finished signal that still arrives from this
        // task fails the comparison in onImportFinished().
        m_import.release()->deleteLater();
    }
    m_progressTimer.stop();
    // What is on show stays until the new model is ready, and comes back if
    // it fails.
    if (m_shownEntity) {
        // This holds for a showroom that is itself still loading, and while no sky is kept or on
        // its way. There is room for one such loader; taking a second would lose track of the
        // first.
        if (m_sceneLoader && m_sceneLoader->source() == m_defaultModel && !m_environment &&
            !m_environmentLoader) {
            // The showroom goes on loading unseen for its sky, which stays
            // behind every model (keepEnvironment()).
            m_modelEntity->setEnabled(false);
            m_environmentEntity = m_modelEntity;
            m_environmentLoader = m_sceneLoader;
        } else {
            delete m_modelEntity;
            delete m_sceneLoader;
        }
    } else {
        m_shownEntity = m_modelEntity;
        m_shownLoader = m_sceneLoader;
        m_shownUrl = m_modelUrl;
    }
    m_sceneLoader = loader;
    m_modelUrl = url;
    m_modelEntity = new Qt3DCore::QEntity(m_modelParent);
    if (loader)
        m_modelEntity->addComponent(loader);
}

void Qt3DImpl::startImport(const QUrl& url) {
    // Has to come before the new task is made: it cancels whatever m_import holds and stops the
    // progress timer.
    beginPendingModel(url, nullptr);
    m_importUrl = url;
    m_importPercent = 0;
    m_import = std::make_unique<ModelImportTask>(QFile::encodeName(localPath(url)).toStdString());
    ModelImportTask* task = m_import.get();
    connect(task, &ModelImportTask::progressed, this, [this](int percent) { m_importPercent = percent; });
    connect(task, &ModelImportTask::finished, this, [this, task] { onImportFinished(task); });
    // The timer repeats: an import that takes one second is reported after about 400 and 800 ms,
    // and one that is done within 400 ms is not reported at all.
    m_progressTimer.start(kProgressDelayMs);
}

void Qt3DImpl::onImportFinished(ModelImportTask* task) {
    if (task != m_import.get())
        return;
    m_progressTimer.stop();
    // Not deleted inside its own signal.
    m_import.release()->deleteLater();
    // The reference points into the task. It stays good to the end of this method, because
    // deleteLater() takes effect after control is back in the event loop.
    all::ImportResult& result = task->result();
    const QString name = displayName(m_importUrl);
    for (const std::string& warning : result.warnings)
        qCWarning(lcQt3DViewer).noquote()
            << QStringLiteral("The model \"%1\": %2").arg(name, QString::fromStdString(warning));
    if (!result) {
        pendingModelFailed(QStringLiteral("Could not load the model \"%1\": %2")
                               .arg(name, QString::fromStdString(result.error)));
        return;
    }
    // The entity is filled before pendingModelReady() emits modelLoaded, so a listener that calls
    // modelBox() or modelNeedsLight() finds the whole model.
    buildImportedModel(*result.scene, m_materials, m_environmentMap, m_modelEntity);
    pendingModelReady();
}

void Qt3DImpl::pendingModelFailed(const QString& message) {
    // The model shown before comes back (an empty one if there was none).
    // Deleted once Qt 3D's frame, which may be reporting this, is done with
    // its nodes: deleting them inside it leaves the frame dangling pointers.
    if (m_shownEntity) {
        m_modelEntity->deleteLater();
        if (m_sceneLoader)
            m_sceneLoader->deleteLater();
        m_modelEntity = m_shownEntity;
        m_sceneLoader = m_shownLoader;
        m_modelUrl = m_shownUrl;
    }
    // A non-null m_shownEntity is the mark of a pending load, which beginPendingModel() and
    // modelLoading() both test. It has to be cleared on failure as well as on success.
    m_shownEntity = nullptr;
    m_shownLoader = nullptr;
    qCWarning(lcQt3DViewer).noquote() << message;
    // Emitted last, when the previous model is back in the members, so a listener can query the
    // view or start another load from its slot.
    emit modelLoadFailed(message);
}

void Qt3DImpl::pendingModelReady() {
    // The model shown so far goes after this frame, as above.
    if (m_shownEntity)
        m_shownEntity->deleteLater();
    if (m_shownLoader)
        m_shownLoader->deleteLater();
    m_shownEntity = nullptr;
    m_shownLoader = nullptr;
    if (m_sceneLoader) {
        // Materials are swapped before keepEnvironment() runs, because it recognises the sky by
        // the shared "Skybox" material that the swap puts on it. Imported models have no scene
        // loader and got their materials in buildImportedModel().
        for (const QString& name : m_sceneLoader->entityNames())
            replaceMaterial(m_sceneLoader->entity(name), name, m_materials);
        keepEnvironment(m_sceneLoader);
    }
    emit modelLoaded();
}

// A showroom that goes on loading just for its sky does not count here; environmentSettled reports
// that one.
bool Qt3DImpl::modelLoading() const {
    return m_import || (m_sceneLoader && m_shownEntity);
}

void Qt3DImpl::createStereoImage() {
    // The bundled photograph (3840x2160) is decoded and uploaded when it is
    // first shown, unless a photo of the user's took its place before.
    m_imageMaterial = new StereoImageMaterial(QUrl(), m_root);
    connect(m_renderer, &QStereoForwardRenderer::modeChanged, this,
            [this](QStereoForwardRenderer::Mode mode) {
                // Both tests matter: the first keeps a user's photo from being replaced, the
                // second avoids setting the source again each time the mode is re-entered.
                if (mode == QStereoForwardRenderer::Mode::StereoImage && !m_imageMaterial->showsImage() &&
                    m_imageMaterial->texture->source().isEmpty())
                    m_imageMaterial->texture->setSource(
                        QUrl::fromLocalFile(QString::fromLatin1(kStereoPhotograph)));
            });
    m_leftImageMesh = new StereoImageMesh(StereoImageMesh::Side::Left);
    m_rightImageMesh = new StereoImageMesh(StereoImageMesh::Side::Right);
    for (auto [name, mesh, layer] :
         {std::tuple{"Left Image", m_leftImageMesh, m_renderer->leftImageLayer()},
          std::tuple{"Right Image", m_rightImageMesh, m_renderer->rightImageLayer()}}) {
        auto* entity = new Qt3DCore::QEntity(m_root);
        entity->setObjectName(QString::fromLatin1(name));
        entity->addComponent(mesh);
        entity->addComponent(m_imageMaterial);
        entity->addComponent(layer);
        entity->addComponent(m_renderer->stereoImageLayer());
    }
    connect(m_window, &QWindow::widthChanged, this, &Qt3DImpl::updateImageSizes);
    connect(m_window, &QWindow::heightChanged, this, &Qt3DImpl::updateImageSizes);
    connect(m_imageMaterial, &StereoImageMaterial::textureSizeChanged, this, &Qt3DImpl::updateImageSizes);
    // The connections report later changes only, so the meshes get their first sizes here.
    updateImageSizes();
}

void Qt3DImpl::updateImageSizes() {
    const QVector2D viewport(float(m_window->width()), float(m_window->height()));
    const QVector2D image = m_imageMaterial->textureSize();
    for (StereoImageMesh* mesh : {m_leftImageMesh, m_rightImageMesh}) {
        mesh->setViewportSize(viewport);
        mesh->setImageSize(image);
    }
}

void Qt3DImpl::createMaterials() {
    // The name is the key by which replaceMaterial() finds a material, from the end of an entity's
    // name, and by which keepEnvironment() finds "Skybox".
    for (const all::ShowroomMaterial& entry : all::kShowroomMaterials)
        m_materials.insert(entry.name.toString(), all::createShowroomMaterial(entry, m_root));
    m_environmentMap = all::createMaterialTexture(kEnvironmentMap,
                                                  {true, Qt3DRender::QAbstractTexture::LinearMipMapLinear,
                                                   Qt3DRender::QAbstractTexture::Linear, false, 0.0f},
                                                  m_root);
}

void Qt3DImpl::onSceneStatus(Qt3DRender::QSceneLoader* loader) {
    // A showroom set aside by beginPendingModel() still reports through its old connection. It is
    // no longer m_sceneLoader, so the next check would discard its status if this one did not come
    // first.
    if (loader == m_environmentLoader) {
        onEnvironmentStatus();
        return;
    }
    if (loader != m_sceneLoader)
        return;
    const Qt3DRender::QSceneLoader::Status status = loader->status();
    if (status == Qt3DRender::QSceneLoader::Error) {
        pendingModelFailed(
            QStringLiteral("Could not load the model \"%1\": scene loader status %2")
                .arg(displayName(loader->source()),
                     QString::fromLatin1(
                         QMetaEnum::fromType<Qt3DRender::QSceneLoader::Status>().valueToKey(int(status)))));
        return;
    }
    if (status == Qt3DRender::QSceneLoader::Ready)
        pendingModelReady();
}

void Qt3DImpl::onEnvironmentStatus() {
    const Qt3DRender::QSceneLoader::Status status = m_environmentLoader->status();
    if (status != Qt3DRender::QSceneLoader::Ready && status != Qt3DRender::QSceneLoader::Error)
        return;
    if (status == Qt3DRender::QSceneLoader::Ready) {
        for (const QString& name : m_environmentLoader->entityNames())
            replaceMaterial(m_environmentLoader->entity(name), name, m_materials);
        keepEnvironment(m_environmentLoader);
    }
    // After the frame that reported the status, as for models.
    m_environmentEntity->deleteLater();
    m_environmentLoader->deleteLater();
    m_environmentEntity = nullptr;
    m_environmentLoader = nullptr;
    // Sent after an error too, so whoever waits for the sky is not left waiting when there will be
    // none.
    emit environmentSettled();
}

// Takes the sky out of a loaded scene once; later calls return early because m_environment is set.
void Qt3DImpl::keepEnvironment(Qt3DRender::QSceneLoader* loader) {
    Qt3DRender::QMaterial* sky = m_materials.value(QStringLiteral("Skybox"));
    if (m_environment || !sky)
        return;
    for (const QString& name : loader->entityNames()) {
        Qt3DCore::QEntity* entity = loader->entity(name);
        if (!entity || !entity->components().contains(sky))
            continue;
        // The transforms above it in the loaded scene go with it.
        QMatrix4x4 above;
        // Walks outwards from the direct parent and multiplies each outer matrix on the left. With
        // a parent that moves by (0, 3, 0) inside a grandparent that scales by 2, the sky's origin
        // lands at (0, 6, 0). The entity's own transform is left out, since it stays on the
        // entity.
        for (Qt3DCore::QNode* node = entity->parentNode(); node && node != m_modelParent;
             node = node->parentNode())
            if (auto* parent = qobject_cast<Qt3DCore::QEntity*>(node))
                for (Qt3DCore::QTransform* transform : parent->componentsOfType<Qt3DCore::QTransform>())
                    above = transform->matrix() * above;
        m_environment = new Qt3DCore::QEntity(m_root);
        m_environment->setObjectName(QStringLiteral("Environment"));
        auto* placement = new Qt3DCore::QTransform;
        placement->setMatrix(above);
        m_environment->addComponent(placement);
        // Under the new parent the sky outlives the model it came from, and is no longer hidden
        // with a showroom that was disabled when set aside.
        entity->setParent(m_environment);
        return;
    }
}

void Qt3DImpl::replaceMaterial(Qt3DCore::QEntity* entity, const QString& name,
                               const QHash<QString, Qt3DRender::QMaterial*>& materials) {
    if (!entity)
        return;
    const auto own = entity->componentsOfType<Qt3DRender::QMaterial>();
    if (own.isEmpty())
        return;
    // The text after the last underscore names the material: "Big_Room_Skybox" has it at index 8,
    // so the lookup is for "Skybox". A name without an underscore, or with an unknown ending,
    // leaves the entity its own material.
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    Qt3DRender::QMaterial* replacement = materials.value(name.mid(underscore + 1));
    if (!replacement)
        return;
    // The old material goes first, so the entity does not end up with two.
    entity->removeComponent(own.first());
    entity->addComponent(replacement);
}

// On failure the picture and the mode stay as they were, and the reason goes to the log, to
// `error` if given, and to photoLoadFailed. On success `error` is left untouched.
bool Qt3DImpl::openStereoPhoto(const QString& path, QString* error) {
    const StereoPhoto photo = readStereoPhoto(path);
    QString problem = photo.error;
    if (photo.ok() && (!m_imageMaterial || !m_renderer))
        problem = QStringLiteral("Could not open the photo \"%1\": the view is not ready").arg(path);
    if (!problem.isEmpty()) {
        qCWarning(lcQt3DViewer).noquote() << problem;
        if (error)
            *error = problem;
        emit photoLoadFailed(problem);
        return false;
    }
    // The picture is decoded already: it is on show from the next frame.
    m_imageMaterial->setImage(photo.sideBySide);
    // The mode changes after the image is set: the modeChanged handler from createStereoImage()
    // would otherwise find no image and fetch the bundled photograph.
    m_renderer->setMode(QStereoForwardRenderer::Mode::StereoImage);
    emit photoLoaded();
    return true;
}

// Returns false, with nothing changed, when there is no renderer yet or when QuadBuffer is asked
// for without a presenter.
bool Qt3DImpl::setStereoOutput(StereoOutput output) {
    if (!m_renderer)
        return false;
    if (output == StereoOutput::QuadBuffer && !m_stereoPresenter)
        return false;
    m_renderer->setStereoOutput(output);
    // The presenter covers the view; any composed output must be seen instead.
    if (m_stereoPresenter)
        m_stereoPresenter->setVisible(output == StereoOutput::QuadBuffer);
    return true;
}

StereoOutput Qt3DImpl::stereoOutput() const {
    return m_renderer ? m_renderer->stereoOutput() : StereoOutput::SideBySide;
}

StereoOutput Qt3DImpl::cycleStereoOutput() {
    setStereoOutput(nextStereoOutput(stereoOutput(), !m_stereoPresenter.isNull()));
    // Asks again instead of returning the requested value, so the caller gets the output really in
    // force.
    return stereoOutput();
}

void Qt3DImpl::setEyesSwapped(bool swapped) {
    if (m_renderer)
        m_renderer->setEyesSwapped(swapped);
}

bool Qt3DImpl::eyesSwapped() const {
    return m_renderer && m_renderer->eyesSwapped();
}

void Qt3DImpl::setFloatingWindow(bool enabled) {
    if (!m_renderer || !m_root || !m_proxyCamera || !m_camera)
        return;
    // The rays are made the first time they are switched on; switching them off before that
    // creates nothing.
    if (!m_floatingWindow && enabled)
        m_floatingWindow = new FloatingWindowRays(m_root, m_renderer, m_proxyCamera, m_camera);
    if (m_floatingWindow)
        m_floatingWindow->setEnabled(enabled);
}

bool Qt3DImpl::floatingWindow() const {
    return m_floatingWindow && m_floatingWindow->enabled();
}

void Qt3DImpl::setCursorVisible(bool visible) {
    if (!m_cursor)
        return;
    m_cursor->setEnabled(visible);
    m_picker->setEnabled(visible);
}

// Returns what an earlier cast found and starts a new one, whose hits arrive by signal after Qt 3D
// has processed it. The first call therefore gives nothing, and after a camera move the answer
// lags behind until a later call.
std::optional<QVector3D> Qt3DImpl::surfaceAtViewCentre() {
    if (!m_centreCaster || !m_camera)
        return std::nullopt;
    const glm::vec3 position(m_camera->transform[3]);
    const glm::vec3 direction(m_camera->transform[2]);
    m_centreCaster->setOrigin(QVector3D(position.x, position.y, position.z));
    m_centreCaster->setDirection(QVector3D(direction.x, direction.y, direction.z));
    m_centreCaster->setLength(m_camera->farPlane);
    m_centreCaster->trigger();
    return m_centreSurface;
}

void Qt3DImpl::showMeasurement(const std::optional<all::MeasuredSegment>& segment) {
    if (!m_measureLine)
        return;
    const glm::vec3 viewpoint = m_camera ? glm::vec3(m_camera->transform[3]) : glm::vec3(0.0f);
    m_measureLine->place(segment, QVector3D(viewpoint.x, viewpoint.y, viewpoint.z));
}

bool Qt3DImpl::showEyesInBackBuffers(bool requireStereo, StereoPresenterWindow::FunctionsDecorator decorate) {
    // Once a presenter runs, further calls succeed without looking at their arguments, so a
    // surface that is created again does not lead to a second presenter.
    if (m_stereoPresenter)
        return true;
    if (!m_window || !m_renderer)
        return false;
    auto* presenter = new StereoPresenterWindow(m_window, m_renderer, std::move(decorate));
    if (!presenter->start(requireStereo)) {
        qCWarning(lcQt3DViewer).noquote()
            << QStringLiteral(
                   "Each eye cannot have its own back buffer (%1); both eyes are shown composed in one image")
                   .arg(presenter->error());
        delete presenter;
        return false;
    }
    // Stored only after start() has succeeded. On failure the member stays null, which makes
    // setStereoOutput() refuse QuadBuffer and leaves the composed output in place.
    m_stereoPresenter = presenter;
    m_renderer->setStereoOutput(StereoOutput::QuadBuffer);
    qCInfo(lcQt3DViewer) << "Each eye is shown in its own back buffer of the 3D view";
    return true;
}

bool Qt3DImpl::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the 3D window alone, so `watched` is that window. It is
    // not compared through m_window: the filter still sees events while the
    // window is being destroyed, when the typed pointer is no longer valid.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        // Once the surface exists, format() describes what the platform granted, which may lack
        // the stereo that was requested. In that case no presenter is made here.
        const QSurfaceFormat format = static_cast<QWindow*>(watched)->format();
        qCDebug(lcQt3DViewer) << "3D view surface" << format;
        // The presenter is a child window; it is made once the view's own
        // creation has finished.
        if (format.stereo())
            QMetaObject::invokeMethod(
                this, [this] { showEyesInBackBuffers(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
