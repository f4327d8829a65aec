/*
 * Lets an application override just the properties it can answer and leave the others to defaults
 * that tell the library so. A getter fills its reference argument and a setter takes the new
 * value; both report through the returned code. The interfaces hold no data and do not call one
 * another, so a class that inherits them, as CNavigation3D does, brings its own state. If the
 * library may call from its own threads, the overrides must guard that state themselves.
 */
#pragma once

// The accessor interfaces through which the navigation library reads and
// writes the application's state, one interface per area. Each accessor
// returns NL_OK, NL_E_NO_DATA_AVAILABLE or NL_E_FUNCTION_NOT_SUPPORTED. The
// defaults here answer "no data" for reads and "not supported" for writes,
// except where the library needs a neutral answer to work at all.

#include "common/spacemouse/navlib_interface.h"
#include "common/spacemouse/navlib_types.h"

#include <string>

namespace TDx::SpaceMouse::Navigation3D {

class ISpace3D {
public:
    virtual ~ISpace3D() = default;
    // Identity: the application's world is right-handed with +Y up.
    virtual long GetCoordinateSystem(navlib::matrix& matrix) const {
        // The default initialisers of navlib::matrix put 1 at elements 0, 5, 10 and 15, so this
        // overwrites the caller's matrix with the identity, not with zeros. The identity reads the
        // same by row or by column, so the matrix order option does not affect it.
        matrix = navlib::matrix{};
        return NL_OK;
    }
    // The argument stays untouched when there is no data, so a caller must check the result before
    // using the matrix.
    virtual long GetFrontView(navlib::matrix&) const { return NL_E_NO_DATA_AVAILABLE; }
};

// Getters are const and setters are not. An override has to match that and the parameter type
// exactly, or it hides the default instead of replacing it; marking it `override` makes the
// compiler check.
class IView {
public:
    virtual ~IView() = default;
    virtual long GetViewAffine(navlib::matrix&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetViewAffine(const navlib::matrix&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long GetViewTarget(navlib::point&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetViewTarget(const navlib::point&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long GetPointerPosition(navlib::point&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetPointerPosition(const navlib::point&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long GetViewConstructionPlane(navlib::plane&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetViewExtents(navlib::box&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetViewExtents(const navlib::box&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long GetViewFocusDistance(double&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetViewFov(double&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetViewFov(double) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long GetViewFrustum(navlib::frustum&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetViewFrustum(const navlib::frustum&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    // bool_t is a 32-bit unsigned integer holding 0 or 1, so an override declared with bool& would
    // not match.
    virtual long GetViewPerspective(navlib::bool_t&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetViewRotatable(navlib::bool_t& rotatable) const {
        // A real answer instead of "no data": the view counts as rotatable unless a derived class
        // writes 0 here.
        rotatable = 1;
        return NL_OK;
    }
};

class IModel {
public:
    virtual ~IModel() = default;
    virtual long GetModelExtents(navlib::box&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetModelUnitsToMeters(double&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetModelFloorPlane(navlib::plane&) const { return NL_E_NO_DATA_AVAILABLE; }
    // "No data" leaves the question open and is not the same as answering 1; an override must
    // write 0 or 1 and return NL_OK.
    virtual long GetSelectionEmpty(navlib::bool_t&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetSelectionExtents(navlib::box&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetSelectionTransform(navlib::matrix&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetSelectionTransform(const navlib::matrix&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
};

class IPivot {
public:
    virtual ~IPivot() = default;
    virtual long GetPivotPosition(navlib::point&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetPivotPosition(const navlib::point&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long IsUserPivot(navlib::bool_t&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long GetPivotVisible(navlib::bool_t&) const { return NL_E_NO_DATA_AVAILABLE; }
    // Takes a plain bool, while the getter above fills a bool_t.
    virtual long SetPivotVisible(bool) { return NL_E_FUNCTION_NOT_SUPPORTED; }
};

class IHit {
public:
    virtual ~IHit() = default;
    // There are no fields here, so an override that answers from the values given to the setters
    // below must keep them in the derived class.
    virtual long GetHitLookAt(navlib::point&) const { return NL_E_NO_DATA_AVAILABLE; }
    virtual long SetHitLookFrom(const navlib::point&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetHitDirection(const navlib::vector&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetHitAperture(double) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetHitSelectionOnly(bool) { return NL_E_FUNCTION_NOT_SUPPORTED; }
};

class IEvents {
public:
    virtual ~IEvents() = default;
    // The id of the command the user ran on the device, as the bytes the driver sent.
    virtual long SetActiveCommand(const std::string&) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetKeyPress(long) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetKeyRelease(long) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetSettingsChanged(long) { return NL_E_FUNCTION_NOT_SUPPORTED; }
};

class IState {
public:
    virtual ~IState() = default;
    virtual long SetMotion(bool) { return NL_E_FUNCTION_NOT_SUPPORTED; }
    virtual long SetTransaction(long) { return NL_E_FUNCTION_NOT_SUPPORTED; }
};

} // namespace TDx::SpaceMouse::Navigation3D
