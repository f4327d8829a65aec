#pragma once

#include <QVector3D>
#include <Qt3DRender/QObjectPicker>
#include <optional>

class CursorEntity;

// Moves the cursor to the surface point under the mouse, with or without a
// button held. Picks only the geometry under the entity it is attached to.
class Picker : public Qt3DRender::QObjectPicker {
    Q_OBJECT
    Q_PROPERTY(bool hidden MEMBER hidden)
public:
    Picker(Qt3DCore::QEntity* entity, CursorEntity* cursor);
    ~Picker() override;

    // True between a press and the following release on the picked geometry.
    bool hidden = false;
    // The surface point the mouse was last over; nothing once it left the
    // picked geometry or picking stopped.
    std::optional<QVector3D> surface() const { return isEnabled() ? m_surface : std::nullopt; }

private:
    CursorEntity* m_cursor;
    std::optional<QVector3D> m_surface;
};
