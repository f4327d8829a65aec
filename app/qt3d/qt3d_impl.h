#pragma once

#include "common/measurement.h"
#include "common/stereo_output.h"
#include "model_bounds.h"
#include "stereo_presenter_window.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector3D>
#include <memory>
#include <optional>

namespace all {
class StereoCamera;
}
namespace Qt3DCore {
class QEntity;
}
namespace Qt3DExtras {
class Qt3DWindow;
}
namespace Qt3DRender {
class QAbstractTexture;
class QDirectionalLight;
class QLayer;
class QRayCaster;
class QMaterial;
class QSceneLoader;
} // namespace Qt3DRender

class CursorEntity;
class MeasureLineEntity;
class ModelImportTask;
class Picker;
class QStereoForwardRenderer;
class FloatingWindowRays;
class QStereoProxyCamera;
class QWindow;
class StereoImageMaterial;
class StereoImageMesh;

// The Qt 3D side of the program: the 3D view window, the entity tree, the
// stereo frame graph and proxy camera, the cursor and picker, the loaded
// model with its showroom materials and the stereo photograph.
class Qt3DImpl : public QObject {
    Q_OBJECT
public:
    // Creates the 3D view window, then requests the stereo surface format.
    Qt3DImpl();
    ~Qt3DImpl() override;

    Qt3DImpl(const Qt3DImpl&) = delete;
    Qt3DImpl& operator=(const Qt3DImpl&) = delete;

    // Whether initialize() loads the default model.
    enum class DefaultModel { Load, Skip };

    // Builds the scene and frame graph, links the camera and loads the default
    // model ("fbx/showroom2303.fbx" in the scene folder, see sceneFolder()),
    // unless told to skip it: a program that only takes a picture of a photo
    // never shows it. Call once.
    void initialize(all::StereoCamera* camera, DefaultModel defaultModel = DefaultModel::Load);

    // Replaces the model with the one at `url`; the model on show stays until
    // the new one is ready and stays for good when it fails to load
    // (modelLoadFailed). The bundled showroom is read by Qt 3D's scene loader
    // (sceneLoader()); every other file by the model importer on a thread of
    // its own, whose scene becomes entities once it is checked. A new load
    // cancels one still running. modelEntity() is the new model's from this
    // call on. The photograph and the showroom materials are made on the
    // first call and kept afterwards. Always true: failures are reported
    // through modelLoadFailed.
    bool loadModel(const QUrl& url);

    // Shows the stereo photo at `path` (a side-by-side JPEG or PNG, or an MPO
    // file) in place of the current photograph, with the same crop, and
    // switches the view to the photograph. A file that cannot be read changes
    // nothing: false, a warning, and the reason in `error` when given.
    bool openStereoPhoto(const QString& path, QString* error = nullptr);

    // The composed output (or quad-buffered stereo, where the view has stereo
    // buffers). Quad-buffered stereo is refused without them: false.
    bool setStereoOutput(StereoOutput output);
    StereoOutput stereoOutput() const;
    // Steps to the next output of the cycle and returns it.
    StereoOutput cycleStereoOutput();
    void setEyesSwapped(bool swapped);
    bool eyesSwapped() const;
    // The floating window (common/floating_window.h) in every composed
    // output of the model scene; off until it is switched on.
    void setFloatingWindow(bool enabled);
    bool floatingWindow() const;
    // Whether the model on show is the bundled default one, which keeps its
    // start view and its own lighting.
    bool showsDefaultModel() const;
    // The box around the model on show, in world coordinates; nothing while
    // it has no vertices (not loaded yet, failed, or empty).
    std::optional<ModelBox> modelBox() const;
    // A light that shines along the camera's viewing direction, for models
    // whose own materials need light; off until turned on.
    void setHeadlightEnabled(bool enabled);
    bool headlightEnabled() const;
    // Whether any entity of the model on show kept a material of its own
    // (Qt 3D's lit materials), which needs a light to be seen.
    bool modelNeedsLight() const;
    // Whether the showroom still loads for the sky behind other models.
    bool environmentLoading() const { return m_environmentLoader != nullptr; }

    // Shows or hides the cursor; picking pauses while it is hidden.
    void setCursorVisible(bool visible);
    // The nearest surface of the model straight ahead of the camera, as last
    // found; each call casts again, and the answer comes a frame or so later.
    std::optional<QVector3D> surfaceAtViewCentre();

    // Draws the measured line, or (nothing) removes it.
    void showMeasurement(const std::optional<all::MeasuredSegment>& segment);
    MeasureLineEntity* measureLine() const { return m_measureLine; }

    // Quad-buffered stereo: lays a presenter over the view that puts each eye in
    // its own back buffer, and stops composing. Done by itself once the view's
    // surface turns out to have stereo buffers (after initialize()). False, with
    // a warning, when it cannot be done; the composed output then stays.
    // `requireStereo` false lets tests run it on a surface without stereo buffers.
    bool showEyesInBackBuffers(bool requireStereo = true,
                               StereoPresenterWindow::FunctionsDecorator decorate = {});
    StereoPresenterWindow* stereoPresenter() const { return m_stereoPresenter; }

    // Gives a loaded entity the showroom material named by the text after the
    // last "_" of its name, in place of its first material; entities without a
    // material, without "_" or with an unknown suffix keep theirs.
    static void replaceMaterial(Qt3DCore::QEntity* entity, const QString& name,
                                const QHash<QString, Qt3DRender::QMaterial*>& materials);

    Qt3DExtras::Qt3DWindow* window() const;
    // The same window, as the main window embeds it.
    QWindow* renderWindow() const;
    QStereoForwardRenderer* renderer() const { return m_renderer; }
    QStereoProxyCamera* proxyCamera() const { return m_proxyCamera; }
    CursorEntity* cursor() const { return m_cursor; }
    Picker* picker() const { return m_picker; }
    Qt3DCore::QEntity* root() const;
    Qt3DCore::QEntity* modelEntity() const { return m_modelEntity; }
    // The scene loader of the showroom, when it is the model on show or
    // loading; null for models read by the importer.
    Qt3DRender::QSceneLoader* sceneLoader() const { return m_sceneLoader; }
    // The file a loader was given by loadModel().
    static QUrl openedUrl(const Qt3DRender::QSceneLoader* loader);
    // Whether a model given to loadModel() is still loading.
    bool modelLoading() const;
    // The file of modelEntity(): the model on show, or the one loading.
    QUrl modelUrl() const { return m_modelUrl; }
    const QHash<QString, Qt3DRender::QMaterial*>& materials() const { return m_materials; }
    StereoImageMaterial* stereoImageMaterial() const { return m_imageMaterial; }
    StereoImageMesh* leftImageMesh() const { return m_leftImageMesh; }
    StereoImageMesh* rightImageMesh() const { return m_rightImageMesh; }

signals:
    // The model of the latest loadModel() (or the default one) is in the scene,
    // or could not be loaded; `message` says which file and why.
    void modelLoaded();
    void modelLoadFailed(const QString& message);
    // A model file that takes more than a moment to load: how far it got, now
    // and then until it is done. `name` is the file as the user knows it.
    void modelLoadProgress(const QString& name, int percent);
    // The same for the photo of the latest openStereoPhoto().
    void photoLoaded();
    void photoLoadFailed(const QString& message);
    // The showroom that went on loading for its sky has given it up, or failed.
    void environmentSettled();

private:
    // The first loaded scene with a sky (the bundled showroom's) hands it over
    // to the viewer: it stays as the background of every model loaded later.
    void keepEnvironment(Qt3DRender::QSceneLoader* loader);
    void onEnvironmentStatus();
    void pushViewMatrices();
    void pushProjection();
    void createStereoImage();
    void createMaterials();
    void updateImageSizes();
    void onSceneStatus(Qt3DRender::QSceneLoader* loader);
    // A new model becomes the pending one (m_modelEntity), with its loader or
    // none for an import; the one pending before is dropped.
    void beginPendingModel(const QUrl& url, Qt3DRender::QSceneLoader* loader);
    void startImport(const QUrl& url);
    void onImportFinished(ModelImportTask* task);
    void pendingModelReady();
    void pendingModelFailed(const QString& message);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The main window's container adopts the window and may delete it (and
    // with it the whole entity tree) before this object goes; the guarded
    // pointers notice.
    QPointer<Qt3DExtras::Qt3DWindow> m_window;
    QPointer<Qt3DCore::QEntity> m_root;
    all::StereoCamera* m_camera = nullptr;
    Qt3DCore::QEntity* m_modelParent = nullptr;
    Qt3DCore::QEntity* m_modelEntity = nullptr;
    Qt3DRender::QSceneLoader* m_sceneLoader = nullptr;
    // The model on show while a newer one (m_modelEntity) loads.
    Qt3DCore::QEntity* m_shownEntity = nullptr;
    Qt3DRender::QSceneLoader* m_shownLoader = nullptr;
    QHash<QString, Qt3DRender::QMaterial*> m_materials;
    QStereoForwardRenderer* m_renderer = nullptr;
    QStereoProxyCamera* m_proxyCamera = nullptr;
    // Made when the floating window is first switched on; the renderer's child.
    QPointer<FloatingWindowRays> m_floatingWindow;
    CursorEntity* m_cursor = nullptr;
    MeasureLineEntity* m_measureLine = nullptr;
    // Casts along the view's axis against the model alone (its layer).
    Qt3DRender::QRayCaster* m_centreCaster = nullptr;
    Qt3DRender::QLayer* m_modelLayer = nullptr;
    std::optional<QVector3D> m_centreSurface;
    Picker* m_picker = nullptr;
    StereoImageMaterial* m_imageMaterial = nullptr;
    StereoImageMesh* m_leftImageMesh = nullptr;
    StereoImageMesh* m_rightImageMesh = nullptr;
    QUrl m_defaultModel;
    // Outside the model, so replacing the model keeps it, and outside the
    // picker's reach: the sky is drawn at the far plane, so a cursor put on
    // its dome would stand in front of it at a depth that is not drawn.
    Qt3DCore::QEntity* m_environment = nullptr;
    // The showroom, still loading for its sky after a model replaced it.
    Qt3DCore::QEntity* m_environmentEntity = nullptr;
    Qt3DRender::QSceneLoader* m_environmentLoader = nullptr;
    Qt3DCore::QEntity* m_headlight = nullptr;
    Qt3DRender::QDirectionalLight* m_headlightLight = nullptr;
    // A child of the view window, which deletes it.
    QPointer<StereoPresenterWindow> m_stereoPresenter;
    // The files of m_modelEntity and m_shownEntity.
    QUrl m_modelUrl;
    QUrl m_shownUrl;
    // The import of the pending model, its file and how far it got.
    std::unique_ptr<ModelImportTask> m_import;
    QUrl m_importUrl;
    int m_importPercent = 0;
    QTimer m_progressTimer;
    // The sphere map imported models reflect; made with the first of them.
    Qt3DRender::QAbstractTexture* m_environmentMap = nullptr;
};
