#pragma once

#include "Aurel/core/component.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"

#include <cstdint>

namespace Aurel {

// How a camera projects the scene: the parameters of a perspective and of an
// orthographic projection, of which `projectionType` picks one. Subclasses
// turn them into a projection matrix.
class AbstractLens : public Component {
public:
    enum class ProjectionType : std::int32_t {
        Perspective = 0,
        Orthographic = 1,
    };

    AbstractLens();
    ~AbstractLens() override;

    // Sets the projection type, then field of view (degrees), aspect ratio,
    // near and far plane, in that order. Each actual change takes effect at
    // once.
    void setPerspectiveProjection(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);

    void setNearPlane(float value) { nearPlane.set(value); }
    void setFarPlane(float value) { farPlane.set(value); }
    void setProjectionType(ProjectionType value) { projectionType.set(value); }
    void setFieldOfView(float value) { fieldOfView.set(value); }
    void setAspectRatio(float value) { aspectRatio.set(value); }
    void setLeft(float value) { left.set(value); }
    void setRight(float value) { right.set(value); }
    void setBottom(float value) { bottom.set(value); }
    void setTop(float value) { top.set(value); }

    // What the render side keeps for this kind of lens, if anything.
    virtual void* rendererData() const = 0;

    TarnBindings::Property<float> nearPlane{0.1f};
    TarnBindings::Property<float> farPlane{1000.0f};
    TarnBindings::Property<ProjectionType> projectionType{ProjectionType::Perspective};
    // Vertical, in degrees (perspective).
    TarnBindings::Property<float> fieldOfView{25.0f};
    // Width / height (perspective).
    TarnBindings::Property<float> aspectRatio{1.0f};
    // The view volume (orthographic).
    TarnBindings::Property<float> left{-0.5f};
    TarnBindings::Property<float> right{0.5f};
    TarnBindings::Property<float> bottom{-0.5f};
    TarnBindings::Property<float> top{0.5f};

    // After the projection matrix took a new value.
    TarnBindings::Signal<AbstractLens*> projectionMatrixChanged;
    // From the destructor, while the lens is still whole.
    TarnBindings::Signal<AbstractLens*> lensDestroyed;
};

} // namespace Aurel
