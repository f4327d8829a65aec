#include "qt3d_impl.h"

#include "common/stereo_camera.h"
#include "cursor_entity.h"
#include "gltf_node_graph_check.h"
#include "picker.h"
#include "qt3d_logging.h"
#include "showroom_materials.h"
#include "stereo_forward_renderer.h"
#include "stereo_image_material.h"
#include "stereo_image_mesh.h"
#include "common/stereo_output.h"
#include "stereo_proxy_camera.h"
#include "stereo_surface_format.h"
#include "stereo_view_wiring.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPlatformSurfaceEvent>
#include <Qt3DCore/QEntity>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QSceneLoader>

namespace {

constexpr char kDefaultModel[] = "scene/fbx/showroom2303.fbx";
constexpr char kStereoPhotograph[] = ":/13_3840x2160_sbs.jpg";

QString displayName(const QUrl& url) {
    return url.toDisplayString(QUrl::PreferLocalFile);
}

// Why the model file at `url` must not reach the scene loader; empty when it
// may. Only glTF and GLB files are read ahead: Qt 3D's own reader for them
// trusts their node graph. A file that cannot be read here is left to the
// loader, which reports it.
QString modelFileProblem(const QUrl& url) {
    const QString path = url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
                         : url.isLocalFile()                  ? url.toLocalFile()
                                                              : QString();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (path.isEmpty() || (suffix != QLatin1String("gltf") && suffix != QLatin1String("glb")))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (const uchar* mapped = file.map(0, file.size()))
        return gltfNodeGraphProblem(QByteArrayView(mapped, file.size()));
    return gltfNodeGraphProblem(file.readAll());
}

} // namespace

Qt3DImpl::Qt3DImpl()
    : m_window(new Qt3DExtras::Qt3DWindow) {
    // The window exists before the format is set, so the default alone would
    // not reach it: it gets the stereo request on its own format as well.
    applyStereoSurfaceFormat();
    m_window->setFormat(stereoSurfaceFormat(m_window->requestedFormat(), qgetenv("DISABLE_STEREO")));
    m_window->installEventFilter(this);
}

Qt3DImpl::~Qt3DImpl() {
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

void Qt3DImpl::initialize(all::StereoCamera* camera) {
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

    m_window->setRootEntity(m_root);
    loadModel(QUrl::fromLocalFile(QString::fromLatin1(kDefaultModel)));
}

void Qt3DImpl::pushViewMatrices() {
    pushStereoCamera(*m_proxyCamera, *m_camera);
}

void Qt3DImpl::pushProjection() {
    pushStereoProjection(*m_proxyCamera, *m_camera);
}

bool Qt3DImpl::loadModel(const QUrl& url) {
    // The photograph and the materials look the same for every model: made
    // once, whether or not this model loads.
    if (!m_imageMaterial)
        createStereoImage();
    if (m_materials.isEmpty())
        createMaterials();

    if (const QString problem = modelFileProblem(url); !problem.isEmpty()) {
        qCWarning(lcQt3DViewer).noquote()
            << QStringLiteral("Could not load the model \"%1\": %2").arg(displayName(url), problem);
        return false;
    }
    auto* loader = new Qt3DRender::QSceneLoader(m_modelParent);
    loader->setObjectName(QStringLiteral("Model Scene"));
    loader->setSource(url);
    connect(loader, &Qt3DRender::QSceneLoader::statusChanged, this,
            [this, loader] { onSceneStatus(loader); });

    // The previous scene goes with its entity, and its loader with it, so a
    // load still running for it can no longer report back.
    delete m_modelEntity;
    delete m_sceneLoader;
    m_sceneLoader = loader;
    m_modelEntity = new Qt3DCore::QEntity(m_modelParent);
    m_modelEntity->addComponent(loader);
    return true;
}

void Qt3DImpl::createStereoImage() {
    m_imageMaterial =
        new StereoImageMaterial(QUrl::fromLocalFile(QString::fromLatin1(kStereoPhotograph)), m_root);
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
    for (const all::ShowroomMaterial& entry : all::kShowroomMaterials)
        m_materials.insert(entry.name.toString(), all::createShowroomMaterial(entry, m_root));
}

void Qt3DImpl::onSceneStatus(Qt3DRender::QSceneLoader* loader) {
    const Qt3DRender::QSceneLoader::Status status = loader->status();
    if (status == Qt3DRender::QSceneLoader::Error) {
        // The model entity stays empty; the viewer goes on with nothing shown.
        qCWarning(lcQt3DViewer).noquote()
            << QStringLiteral("Could not load the model \"%1\": scene loader status %2")
                   .arg(displayName(loader->source()),
                        QString::fromLatin1(
                            QMetaEnum::fromType<Qt3DRender::QSceneLoader::Status>().valueToKey(int(status))));
        return;
    }
    if (status != Qt3DRender::QSceneLoader::Ready)
        return;
    for (const QString& name : loader->entityNames())
        replaceMaterial(loader->entity(name), name, m_materials);
}

void Qt3DImpl::replaceMaterial(Qt3DCore::QEntity* entity, const QString& name,
                               const QHash<QString, Qt3DRender::QMaterial*>& materials) {
    if (!entity)
        return;
    const auto own = entity->componentsOfType<Qt3DRender::QMaterial>();
    if (own.isEmpty())
        return;
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    Qt3DRender::QMaterial* replacement = materials.value(name.mid(underscore + 1));
    if (!replacement)
        return;
    entity->removeComponent(own.first());
    entity->addComponent(replacement);
}

void Qt3DImpl::setCursorVisible(bool visible) {
    if (!m_cursor)
        return;
    m_cursor->setEnabled(visible);
    m_picker->setEnabled(visible);
}

bool Qt3DImpl::showEyesInBackBuffers(bool requireStereo, StereoPresenterWindow::FunctionsDecorator decorate) {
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
