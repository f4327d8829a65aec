#pragma once

#include <QImage>

namespace Qt3DCore {
class QNode;
}
namespace Qt3DRender {
class QTexture2D;
}

// A 2D RGBA8 texture holding a picture decoded already, with mipmaps; its
// first image row is the texture's row at v = 0. `repeat` wraps the
// coordinates, otherwise they clamp at the edges.
Qt3DRender::QTexture2D* createImageTexture(const QImage& image, bool repeat, Qt3DCore::QNode* parent);
