/*
 * Answers the navigation library's property reads and writes on behalf of one stereo camera. A
 * view that the library writes replaces the camera's transform, and later reads of the view, field
 * of view, frustum and look-at point are worked out from that same camera, so no copy of them is
 * kept here. Scene size, scale and floor are constants that describe one scene and have to agree
 * with each other. A command id goes straight on to the owner.
 */
#include "common/navigation_model.h"

#include "common/spacemouse_logging.h"
#include "common/spacemouse_navlib.h"
#include "common/stereo_camera.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>

namespace {

constexpr const char* kProfileName = "Concord";

// Lists the elements in storage order. QString::number keeps six significant digits by default, so
// the logged matrix is rounded.
QString matrixText(const navlib::matrix& matrix) {
    QStringList elements;
    for (double element : matrix.m)
        elements << QString::number(element);
    return QStringLiteral("glm::mat4x4(") + elements.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Callers pass their own Q_FUNC_INFO; expanded in here, it would name this helper instead.
void logSignature(const char* signature) {
    qCDebug(lcSpaceMouse).noquote() << signature;
}

} // namespace

// The camera pointer is copied once, so the owner must have its camera set before it builds this
// model, and a camera swapped in later would not be noticed. The profile hint comes before
// enabling because enabling opens the connection that uses it.
CNavigationModel::CNavigationModel(SpacemouseNavlib* owner, bool multiThreaded, bool rowMajor)
    : CNavigation3D(multiThreaded, rowMajor)
    , owner(owner)
    , camera(owner->camera) {
    PutProfileHint(kProfileName);
    EnableNavigation(true);
}

// Sets just the X and Z diagonal elements; the others are whatever a default navlib::matrix holds.
long CNavigationModel::GetFrontView(navlib::matrix& matrix) const {
    matrix = navlib::matrix{};
    matrix[0] = -1.0;
    matrix[10] = -1.0;
    return NL_OK;
}

// Reads the transform as 16 consecutive floats in glm's column order, which puts the eye position
// in elements 12 to 14. SetViewAffine writes back in the same order, so the two must change
// together.
long CNavigationModel::GetViewAffine(navlib::matrix& matrix) const {
    const float* elements = &camera->transform[0][0];
    for (int k = 0; k < 16; ++k)
        matrix[k] = elements[k];
    qCDebug(lcSpaceMouse).noquote() << "setting SpcMouse Camera Matrix to " + matrixText(matrix);
    return NL_OK;
}

long CNavigationModel::SetViewAffine(const navlib::matrix& matrix) {
    qCDebug(lcSpaceMouse).noquote() << "setting app camera matrix to " + matrixText(matrix);
    // A view out of float range (or NaN) would leave the camera nowhere, for
    // good: it is dropped, with one warning, and the camera stays where it is.
    float elements[16];
    // Elements are converted and checked in a local array first, so a bad value in the last one
    // cannot leave the camera with a half-written transform.
    for (int k = 0; k < 16; ++k) {
        elements[k] = static_cast<float>(matrix[k]);
        if (!std::isfinite(elements[k])) {
            if (!warnedNonFiniteView)
                qCWarning(lcSpaceMouse) << "The SpaceMouse sent a view out of range; it is dropped.";
            // Never reset, so the warning appears once in the life of this model, however many
            // views are dropped.
            warnedNonFiniteView = true;
            return NL_E_SYSTEM_BASE | EINVAL;
        }
    }
    std::copy(std::begin(elements), std::end(elements), &camera->transform[0][0]);
    // Has to follow the copy, since the camera's view matrices are derived from the transform.
    camera->updateViewMatrices();
    return NL_OK;
}

long CNavigationModel::GetPointerPosition(navlib::point&) const {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

// Fixed box, minimum corner first and then maximum; it does not follow the camera.
long CNavigationModel::GetViewExtents(navlib::box& extents) const {
    logSignature(Q_FUNC_INFO);
    extents = {-10.0, -10.0, 0.01, 10.0, 10.0, 1000.0};
    return NL_OK;
}

long CNavigationModel::SetViewExtents(const navlib::box&) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

// The camera keeps its angle in degrees, while the library expects radians: 90 is reported as
// about 1.571.
long CNavigationModel::GetViewFov(double& fov) const {
    fov = camera->fieldOfView * all::kDegreesToRadians;
    qCDebug(lcSpaceMouse).noquote() << "GetViewFoV " + QString::number(fov);
    return NL_OK;
}

long CNavigationModel::SetViewFov(double) {
    // The field of view belongs to the viewer alone.
    qCDebug(lcSpaceMouse) << "SetFOV";
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::GetViewFrustum(navlib::frustum& frustum) const {
    const float t = std::tan(camera->fieldOfView * all::kDegreesToRadians * 0.5f);
    const float h = std::atan(t * camera->aspectRatio);
    const float top = t * camera->nearPlane;
    const float left = std::tan(h) * -camera->nearPlane;
    frustum = {left, -left, -top, top, camera->nearPlane, camera->farPlane};

    qCDebug(lcSpaceMouse) << left;
    qCDebug(lcSpaceMouse).nospace() << "vertical fov " << camera->fieldOfView
                                    << " near/far: " << camera->nearPlane << "/" << camera->farPlane
                                    << " left/right " << left << " " << -left << " top/bottom " << top << " "
                                    << -top;
    return NL_OK;
}

long CNavigationModel::SetViewFrustum(const navlib::frustum&) {
    qCDebug(lcSpaceMouse) << "Set View Frustum";
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::GetViewPerspective(navlib::bool_t& perspective) const {
    perspective = 1;
    qCDebug(lcSpaceMouse).noquote() << "get is perspective " + QString::number(perspective);
    return NL_OK;
}

// A box 4 wide, 1.5 high and 12 deep in model units, standing on y = 0 like the floor plane below.
long CNavigationModel::GetModelExtents(navlib::box& extents) const {
    logSignature(Q_FUNC_INFO);
    extents = {-2.0, 0.0, -6.0, 2.0, 1.5, 6.0};
    return NL_OK;
}

// One model unit counts as half a metre, which makes the 4 by 12 footprint of the model extents 2
// by 6 metres.
long CNavigationModel::GetModelUnitsToMeters(double& factor) const {
    factor = 0.5;
    return NL_OK;
}

// Normal along -Y and zero distance: the plane y = 0.
long CNavigationModel::GetModelFloorPlane(navlib::plane& floor) const {
    floor = {0.0, -1.0, 0.0, 0.0};
    return NL_OK;
}

long CNavigationModel::GetSelectionEmpty(navlib::bool_t& empty) const {
    // Filled in but reported as no data: the viewer has no selection to speak of.
    empty = 1;
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::GetSelectionExtents(navlib::box&) const {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::GetSelectionTransform(navlib::matrix&) const {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::SetSelectionTransform(const navlib::matrix&) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::GetPivotPosition(navlib::point&) const {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::SetPivotPosition(const navlib::point&) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::IsUserPivot(navlib::bool_t& userPivot) const {
    logSignature(Q_FUNC_INFO);
    userPivot = 1;
    return NL_OK;
}

long CNavigationModel::GetPivotVisible(navlib::bool_t& visible) const {
    logSignature(Q_FUNC_INFO);
    visible = 1;
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::SetPivotVisible(bool) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

// With the eye at (0, 1, 5) and a Z column of (0, 0, 1) the answer is (0, 1, 4). The distance is
// one unit only while the transform carries no scale.
long CNavigationModel::GetHitLookAt(navlib::point& position) const {
    // No picking: the point one unit from the eye along the camera's -Z column.
    const glm::vec4& eye = camera->transform[3];
    const glm::vec4& axis = camera->transform[2];
    position = {eye.x - axis.x, eye.y - axis.y, eye.z - axis.z};
    qCDebug(lcSpaceMouse).noquote() << Q_FUNC_INFO << "GetHitLookat" << position.x << position.y
                                    << position.z;
    return NL_OK;
}

// The ray's origin is logged and not kept, as are the other hit settings below, because
// GetHitLookAt depends on the camera alone.
long CNavigationModel::SetHitLookFrom(const navlib::point& eye) {
    qCDebug(lcSpaceMouse).noquote() << Q_FUNC_INFO << eye.x << eye.y << eye.z;
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::SetHitDirection(const navlib::vector&) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::SetHitAperture(double) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

long CNavigationModel::SetHitSelectionOnly(bool) {
    logSignature(Q_FUNC_INFO);
    return NL_E_NO_DATA_AVAILABLE;
}

// Reports success whatever the owner makes of the id.
long CNavigationModel::SetActiveCommand(const std::string& commandId) {
    // Command ids go out as UTF-8 (SpacemouseNavlib::addAction), so they come back as UTF-8.
    const QString command = QString::fromUtf8(commandId.data(), static_cast<qsizetype>(commandId.size()));
    qCDebug(lcSpaceMouse).noquote() << command << Q_FUNC_INFO;
    owner->fireCommand(command);
    return NL_OK;
}
