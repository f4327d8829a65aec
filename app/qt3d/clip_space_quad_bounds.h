#pragma once

namespace Qt3DCore {
class QGeometry;
}

// The window-covering quads (photograph halves, composed output) give their
// corners as two-component clip-space positions. Qt 3D's renderer computes a
// bounding volume for every mesh from a three-component position and warns,
// from its job threads, for each mesh that has none. This gives `geometry` a
// bounding position of its own: the four corners of the clip-space square, in
// a small buffer of their own, not among the attributes the shaders read. The
// quad's vertex buffer stays as it is.
void addClipSpaceQuadBounds(Qt3DCore::QGeometry* geometry);
