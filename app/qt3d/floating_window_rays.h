#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <glm/mat4x4.hpp>

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DLogic {
class QFrameAction;
}
namespace Qt3DRender {
class QRayCaster;
}
namespace all {
class StereoCamera;
}
class QStereoForwardRenderer;
class QStereoProxyCamera;

// Decides the floating window's bands of the Qt 3D viewer (see
// common/floating_window.h): every frame, rays through a few rows of the
// view's left and right edge, in both eyes, find what touches the edge; the
// widest crossed parallax at each edge is the band of that edge's eye. Qt 3D
// answers a ray a frame or so later, so the bands follow the scene with that
// delay. Off, the bands are 0 and no ray is cast.
class FloatingWindowRays : public QObject {
    Q_OBJECT
public:
    // The rays live under `root`; the camera model gives the eyes' views, the
    // proxy camera's lenses their projections. Parented to `renderer`.
    FloatingWindowRays(Qt3DCore::QEntity* root, QStereoForwardRenderer* renderer,
                       QStereoProxyCamera* proxyCamera, const all::StereoCamera* camera);
    ~FloatingWindowRays() override;

    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }

private:
    static constexpr int kRows = 9;
    // Per edge (left, right), per eye, per row.
    static constexpr int kRays = 2 * 2 * kRows;

    void castRays();
    void updateBands();

    QPointer<QStereoForwardRenderer> m_renderer;
    QPointer<QStereoProxyCamera> m_proxyCamera;
    const all::StereoCamera* m_camera;
    QPointer<Qt3DLogic::QFrameAction> m_frameAction;
    std::array<Qt3DRender::QRayCaster*, kRays> m_casters{};
    // The band each ray's last answer asks for.
    std::array<float, kRays> m_bands{};
    // The eyes' view-projections the rays were cast with.
    glm::mat4 m_left{1.0f}, m_right{1.0f};
    bool m_enabled = false;
};
