/*
 * Connects the application's C++ navigation interfaces to the C interface of the navigation
 * library. The constructor lists the properties as getters and setters and builds from them the
 * table of C functions that EnableNavigation hands to NlCreate. When the library reads or writes a
 * property, the table entry finds its Accessor through `param`, which converts the value and calls
 * the interface method. In the other direction the Put methods and AddImages pack their data into
 * an NlValue and send it with `write`, which needs an open connection.
 */
#include "common/spacemouse/navigation_3d.h"

#include "common/spacemouse/navlib_binding.h"

#include <algorithm>
#include <deque>
#include <type_traits>

namespace TDx::SpaceMouse::Navigation3D {

namespace {

// The answer to a null value or one of the wrong type.
constexpr NlResult kInvalidArgument = 0x80070057L;
// The answer when the application's method throws.
constexpr NlResult kUnexpectedFailure = 0x80004005L;

template <std::size_t N>
void fill(double (&target)[N], std::initializer_list<double> values) {
    // The length of the list is not checked against N, so a caller must not give more values than
    // the array holds.
    std::copy(values.begin(), values.end(), target);
}

// The put overloads store an answer together with its type tag, which the receiver checks before
// it reads the matching field. The overload follows from the answer type of the interface method,
// so a new kind of property needs its own put or take here.
void put(NlValue& v, const navlib::matrix& m) {
    v.type = NL_MATRIX;
    std::copy(std::begin(m.m), std::end(m.m), v.matrix);
}
void put(NlValue& v, const navlib::box& b) {
    v.type = NL_BOX;
    fill(v.box, {b.min_x, b.min_y, b.min_z, b.max_x, b.max_y, b.max_z});
}
void put(NlValue& v, const navlib::frustum& f) {
    v.type = NL_FRUSTUM;
    // The order is left, right, bottom, top, near, far; the matching take relies on the same one.
    fill(v.frustum, {f.left, f.right, f.bottom, f.top, f.nearVal, f.farVal});
}
void put(NlValue& v, const navlib::point& p) {
    v.type = NL_POINT;
    fill(v.point, {p.x, p.y, p.z});
}
void put(NlValue& v, const navlib::plane& p) {
    v.type = NL_PLANE;
    fill(v.plane, {p.n_x, p.n_y, p.n_z, p.d});
}
void put(NlValue& v, navlib::bool_t b) {
    v.type = NL_BOOL;
    v.boolean = b;
}
void put(NlValue& v, double d) {
    v.type = NL_DOUBLE;
    v.number = d;
}

// The take overloads are the reverse of put. On a type mismatch they return false and leave the
// target untouched, and setter then refuses the value without calling the application.
bool take(const NlValue& v, navlib::matrix& m) {
    if (v.type != NL_MATRIX)
        return false;
    std::copy(std::begin(v.matrix), std::end(v.matrix), m.m);
    return true;
}
bool take(const NlValue& v, navlib::box& b) {
    if (v.type != NL_BOX)
        return false;
    b = {v.box[0], v.box[1], v.box[2], v.box[3], v.box[4], v.box[5]};
    return true;
}
bool take(const NlValue& v, navlib::frustum& f) {
    if (v.type != NL_FRUSTUM)
        return false;
    f = {v.frustum[0], v.frustum[1], v.frustum[2], v.frustum[3], v.frustum[4], v.frustum[5]};
    return true;
}
bool take(const NlValue& v, navlib::point& p) {
    if (v.type != NL_POINT)
        return false;
    p = {v.point[0], v.point[1], v.point[2]};
    return true;
}
bool take(const NlValue& v, navlib::vector& d) {
    if (v.type != NL_VECTOR)
        return false;
    d = {v.vector[0], v.vector[1], v.vector[2]};
    return true;
}
bool take(const NlValue& v, double& d) {
    if (v.type != NL_DOUBLE)
        return false;
    d = v.number;
    return true;
}
bool take(const NlValue& v, bool& b) {
    if (v.type != NL_BOOL)
        return false;
    b = v.boolean != 0;
    return true;
}
bool take(const NlValue& v, long& l) {
    if (v.type != NL_LONG)
        return false;
    l = v.integer;
    return true;
}
bool take(const NlValue& v, std::string& s) {
    // A null pointer passes only with length 0. The characters are copied by length, so they need
    // no terminating zero and the string does not depend on the caller's memory.
    if (v.type != NL_STRING || (v.string.length > 0 && !v.string.data))
        return false;
    s.assign(v.string.data, v.string.length);
    return true;
}

// The answer is filled in whatever the result, as the accessors may give a
// value together with "no data".
template <typename T, typename Interface>
std::function<NlResult(NlValue&)> getter(const Interface* self, long (Interface::*method)(T&) const) {
    return [self, method](NlValue& value) -> NlResult {
        // Value-initialised, so that a method which reports failure without setting its answer
        // yields zeros and not stray memory.
        T answer{};
        const long result = (self->*method)(answer);
        put(value, answer);
        return result;
    };
}

template <typename Arg, typename Interface>
std::function<NlResult(const NlValue&)> setter(Interface* self, long (Interface::*method)(Arg)) {
    return [self, method](const NlValue& value) -> NlResult {
        // The method may take `const navlib::matrix&`; stripped to navlib::matrix, the type can be
        // filled in and also selects the take overload.
        std::remove_cvref_t<Arg> argument{};
        if (!take(value, argument))
            return kInvalidArgument;
        return (self->*method)(argument);
    };
}

// No exception may cross into the library.
template <typename Call>
NlResult guarded(Call&& call) {
    try {
        return call();
    } catch (...) {
        return kUnexpectedFailure;
    }
}

} // namespace

NavlibError::NavlibError(NlResult result, std::string message)
    : std::system_error(static_cast<int>(result), std::system_category())
    , message(std::move(message)) {}

// Only prepares the tables; no connection is opened until EnableNavigation(true). The options are
// stored for that call.
CNavigation3D::CNavigation3D(bool multiThreaded, bool rowMajor)
    : options((multiThreaded ? NL_OPTION_NONQUEUED_MESSAGES : 0u) |
              (rowMajor ? NL_OPTION_ROW_MAJOR_ORDER : 0u)) {
    // Each pointer has exactly the interface type that declares the methods. Passing `this`
    // directly would make the templates deduce CNavigation3D from one argument and, say, IView
    // from the other, which does not compile. The const ones serve the getters, the others the
    // setters.
    const ISpace3D* space = this;
    const IView* view = this;
    const IModel* model = this;
    const IPivot* pivot = this;
    const IHit* hit = this;
    IView* mutableView = this;
    IModel* mutableModel = this;
    IPivot* mutablePivot = this;
    IHit* mutableHit = this;
    IEvents* events = this;
    IState* state = this;

    // Property name, getter, setter. An empty {} marks a direction that is not offered; it becomes
    // a null function pointer in the table below.
    accessors = {
        {"coordinateSystem", getter(space, &ISpace3D::GetCoordinateSystem), {}},
        {"views.front", getter(space, &ISpace3D::GetFrontView), {}},
        {"view.affine", getter(view, &IView::GetViewAffine), setter(mutableView, &IView::SetViewAffine)},
        {"view.target", getter(view, &IView::GetViewTarget), setter(mutableView, &IView::SetViewTarget)},
        {"pointer.position", getter(view, &IView::GetPointerPosition),
         setter(mutableView, &IView::SetPointerPosition)},
        {"view.constructionPlane", getter(view, &IView::GetViewConstructionPlane), {}},
        {"view.extents", getter(view, &IView::GetViewExtents), setter(mutableView, &IView::SetViewExtents)},
        {"view.focusDistance", getter(view, &IView::GetViewFocusDistance), {}},
        {"view.fov", getter(view, &IView::GetViewFov), setter(mutableView, &IView::SetViewFov)},
        {"view.frustum", getter(view, &IView::GetViewFrustum), setter(mutableView, &IView::SetViewFrustum)},
        {"view.perspective", getter(view, &IView::GetViewPerspective), {}},
        {"view.rotatable", getter(view, &IView::GetViewRotatable), {}},
        {"model.extents", getter(model, &IModel::GetModelExtents), {}},
        {"model.unitsToMeters", getter(model, &IModel::GetModelUnitsToMeters), {}},
        {"model.floorPlane", getter(model, &IModel::GetModelFloorPlane), {}},
        {"selection.empty", getter(model, &IModel::GetSelectionEmpty), {}},
        {"selection.extents", getter(model, &IModel::GetSelectionExtents), {}},
        {"selection.affine", getter(model, &IModel::GetSelectionTransform),
         setter(mutableModel, &IModel::SetSelectionTransform)},
        {"pivot.position", getter(pivot, &IPivot::GetPivotPosition),
         setter(mutablePivot, &IPivot::SetPivotPosition)},
        {"pivot.user", getter(pivot, &IPivot::IsUserPivot), {}},
        {"pivot.visible", getter(pivot, &IPivot::GetPivotVisible),
         setter(mutablePivot, &IPivot::SetPivotVisible)},
        {"hit.lookat", getter(hit, &IHit::GetHitLookAt), {}},
        {"hit.lookfrom", {}, setter(mutableHit, &IHit::SetHitLookFrom)},
        {"hit.direction", {}, setter(mutableHit, &IHit::SetHitDirection)},
        {"hit.aperture", {}, setter(mutableHit, &IHit::SetHitAperture)},
        {"hit.selectionOnly", {}, setter(mutableHit, &IHit::SetHitSelectionOnly)},
        {"commands.activeCommand", {}, setter(events, &IEvents::SetActiveCommand)},
        {"events.keyPress", {}, setter(events, &IEvents::SetKeyPress)},
        {"events.keyRelease", {}, setter(events, &IEvents::SetKeyRelease)},
        {"settings.changed", {}, setter(events, &IEvents::SetSettingsChanged)},
        {"motion", {}, setter(state, &IState::SetMotion)},
        {"transaction", {}, setter(state, &IState::SetTransaction)},
    };

    table.reserve(accessors.size());
    // By reference, because the address of each element goes into the table. From here on
    // `accessors` must not grow, shrink or move, or those addresses would dangle.
    for (Accessor& accessor : accessors) {
        NlAccessor entry{accessor.property, nullptr, nullptr, &accessor};
        if (accessor.get)
            entry.get = [](void* param, const char*, NlValue* value) -> NlResult {
                if (!value)
                    return kInvalidArgument;
                return guarded([&] { return static_cast<Accessor*>(param)->get(*value); });
            };
        if (accessor.set)
            entry.set = [](void* param, const char*, const NlValue* value) -> NlResult {
                if (!value)
                    return kInvalidArgument;
                return guarded([&] { return static_cast<Accessor*>(param)->set(*value); });
            };
        table.push_back(entry);
    }
}

CNavigation3D::~CNavigation3D() {
    // The pump was made for this handle, so it goes before the handle is closed.
    pump.reset();
    if (handle != 0)
        navlib::NlClose(handle);
}

// Only stored: the name is passed to NlCreate, so a change while navigation is enabled has no
// effect until it is enabled again.
void CNavigation3D::PutProfileHint(const std::string& profileName) {
    profile = profileName;
}

// Opens or closes the connection; asking for the present state does nothing. Throws NavlibError if
// the connection cannot be created, and `handle` then keeps its old value.
void CNavigation3D::EnableNavigation(bool enable) {
    if (enable == IsEnabled())
        return;
    if (!enable) {
        pump.reset();
        navlib::NlClose(handle);
        handle = 0;
        return;
    }
    // Set before NlCreate, so that messages logged while connecting are forwarded as well.
    navlib::NlSetLog(&forwardLibraryLog);
    // A separate variable, so that a failed attempt does not touch the member.
    NlHandle opened = 0;
    const NlResult result = navlib::NlCreate(&opened, profile.c_str(), table.data(), table.size(), options);
    if (result != NL_OK || opened == 0)
        throw NavlibError(result, "Cannot create a connection to the 3DMouse.");
    handle = opened;
    pump = std::make_unique<NavlibPump>(handle);
}

void CNavigation3D::write(const char* property, const NlValue& value) {
    const NlResult result = navlib::NlWriteValue(handle, property, &value);
    if (result != NL_OK)
        throw NavlibError(result, std::string("The 3DMouse refused the property \"") + property + "\".");
}

// Rebuilds the tree as C nodes, sends it and lets the copy go. The library can therefore use the
// nodes only during the write.
void CNavigation3D::PutCommandSet(const CCommandSet& commands) {
    // The C nodes borrow the strings of the tree; children of one node lie side by side.
    std::deque<std::vector<NlCommandNode>> storage;
    const std::function<NlCommandNode(const CCommandTreeNode&)> convert = [&](const CCommandTreeNode& node) {
        // Children are finished before their parent: for a set with one category of three
        // commands, the commands come first, then the category pointing at them, then the set.
        std::vector<NlCommandNode> children;
        for (const CCommandTreeNode& child : node.GetChildren())
            children.push_back(convert(child));
        // Moving the vector keeps its elements where they are, so pointers to them hold until
        // `storage` is destroyed.
        storage.push_back(std::move(children));
        const std::vector<NlCommandNode>& kept = storage.back();
        return NlCommandNode{static_cast<int32_t>(node.GetType()),
                             node.GetId().c_str(),
                             node.GetLabel().c_str(),
                             node.GetDescription().c_str(),
                             kept.empty() ? nullptr : kept.data(),
                             kept.size()};
    };
    const NlCommandNode root = convert(commands);
    NlValue value{};
    value.type = NL_COMMAND_TREE;
    value.tree = &root;
    write("commands.tree", value);
}

void CNavigation3D::PutActiveCommands(const std::string& commandSetId) {
    NlValue value{};
    value.type = NL_STRING;
    value.string = {commandSetId.data(), commandSetId.size()};
    write("commands.activeSet", value);
}

// Sends the images as borrowed pointers to their ids and bytes, so `images` must stay unchanged
// until the write returns.
void CNavigation3D::AddImages(const TDx::ImageList& images) {
    std::vector<NlImage> list;
    list.reserve(images.size());
    for (const TDx::CImage& image : images)
        list.push_back({image.id.c_str(), reinterpret_cast<const uint8_t*>(image.data.data()),
                        image.data.size(), image.index});
    NlValue value{};
    value.type = NL_IMAGE_LIST;
    value.imageList = {list.data(), list.size()};
    write("images", value);
}

} // namespace TDx::SpaceMouse::Navigation3D
