#pragma once

#include "common/spacemouse/navigation_3d.h"

namespace all {
class StereoCamera;
}
class SpacemouseNavlib;

// The viewer's answer to the navigation library: the library reads the view
// from the one camera and moves it by writing "view.affine"; the active
// command it writes runs an application action through the owner. Every
// other answer is fixed, describing the showroom scene, or "no data".
class CNavigationModel : public TDx::SpaceMouse::Navigation3D::CNavigation3D {
public:
    // Opens the connection under the profile "Concord"; throws NavlibError
    // when that is not possible.
    CNavigationModel(SpacemouseNavlib* owner, bool multiThreaded, bool rowMajor);

    long GetFrontView(navlib::matrix& matrix) const override;
    long GetViewAffine(navlib::matrix& matrix) const override;
    long SetViewAffine(const navlib::matrix& matrix) override;
    long GetPointerPosition(navlib::point& position) const override;
    long GetViewExtents(navlib::box& extents) const override;
    long SetViewExtents(const navlib::box& extents) override;
    long GetViewFov(double& fov) const override;
    long SetViewFov(double fov) override;
    long GetViewFrustum(navlib::frustum& frustum) const override;
    long SetViewFrustum(const navlib::frustum& frustum) override;
    long GetViewPerspective(navlib::bool_t& perspective) const override;
    long GetModelExtents(navlib::box& extents) const override;
    long GetModelUnitsToMeters(double& factor) const override;
    long GetModelFloorPlane(navlib::plane& floor) const override;
    long GetSelectionEmpty(navlib::bool_t& empty) const override;
    long GetSelectionExtents(navlib::box& extents) const override;
    long GetSelectionTransform(navlib::matrix& transform) const override;
    long SetSelectionTransform(const navlib::matrix& transform) override;
    long GetPivotPosition(navlib::point& position) const override;
    long SetPivotPosition(const navlib::point& position) override;
    long IsUserPivot(navlib::bool_t& userPivot) const override;
    long GetPivotVisible(navlib::bool_t& visible) const override;
    long SetPivotVisible(bool visible) override;
    long GetHitLookAt(navlib::point& position) const override;
    long SetHitLookFrom(const navlib::point& eye) override;
    long SetHitDirection(const navlib::vector& direction) override;
    long SetHitAperture(double aperture) override;
    long SetHitSelectionOnly(bool selectionOnly) override;
    long SetActiveCommand(const std::string& commandId) override;

private:
    SpacemouseNavlib* owner;   // not owned; contains this model
    all::StereoCamera* camera; // not owned
    bool warnedNonFiniteView = false;
};
