#pragma once

#include "common/stereo_output.h"

namespace all {
class StereoCamera;
}
namespace Qt3DCore {
class QEntity;
}
namespace Qt3DExtras {
class Qt3DWindow;
}
class QStereoForwardRenderer;
class QStereoProxyCamera;

struct StereoViewWiring {
    QStereoForwardRenderer* renderer = nullptr;
    QStereoProxyCamera* proxyCamera = nullptr;
};

// Makes `window` show the scene under `root` once per eye: a new stereo frame
// graph becomes its active frame graph (the window owns it from then on), with
// triangle picking, the quad that shows the composed `output` under `root`,
// eye targets that follow the window's size in device pixels, the window's
// rows on the screen (for row-interleaved output) followed, and a proxy
// camera under `root` for both eyes. The viewer and the render tests wire their
// windows with this one function.
StereoViewWiring wireStereoView(Qt3DExtras::Qt3DWindow& window, Qt3DCore::QEntity* root, StereoOutput output);

// Hands the camera's view matrices and projection (with its convergence shift)
// to the proxy camera.
void pushStereoCamera(QStereoProxyCamera& proxyCamera, const all::StereoCamera& camera);
// The projection alone, for a change that left the views as they were.
void pushStereoProjection(QStereoProxyCamera& proxyCamera, const all::StereoCamera& camera);
