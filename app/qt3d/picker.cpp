/*
 * Turns the pick events of one entity into cursor moves and a remembered surface point. A move
 * stores the point and takes the cursor there; press and release only switch `hidden`.
 */
#include "picker.h"

#include "cursor_entity.h"

#include <Qt3DCore/QEntity>
#include <Qt3DRender/QPickEvent>

Picker::Picker(Qt3DCore::QEntity* entity, CursorEntity* cursor)
    : Qt3DRender::QObjectPicker(entity)
    , m_cursor(cursor) {
    entity->addComponent(this);
    setHoverEnabled(true);
    setDragEnabled(true);
    connect(this, &QObjectPicker::moved, this, [this](Qt3DRender::QPickEvent* event) {
        m_surface = event->worldIntersection();
        m_cursor->moveTo(*m_surface);
    });
    connect(this, &QObjectPicker::entered, this, [] {});
    // Only the point is forgotten; the cursor stays where it was last moved.
    connect(this, &QObjectPicker::exited, this, [this] { m_surface.reset(); });
    connect(this, &QObjectPicker::pressed, this, [this] { hidden = true; });
    connect(this, &QObjectPicker::released, this, [this] { hidden = false; });
}

Picker::~Picker() = default;
