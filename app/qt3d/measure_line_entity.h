#pragma once

#include "common/measurement.h"

#include <QVector3D>
#include <Qt3DCore/QEntity>
#include <optional>

namespace Qt3DCore {
class QTransform;
}

// The measured line: a thin yellow rod between the two points, drawn in the
// scene like the model, so each eye sees it at its own depth. It stands
// outside the picked model: the cursor and further clicks go through it.
class MeasureLineEntity : public Qt3DCore::QEntity {
    Q_OBJECT
public:
    explicit MeasureLineEntity(Qt3DCore::QNode* parent);
    ~MeasureLineEntity() override;

    // Shows the rod over `segment`, as thick as a few pixels seen from
    // `viewpoint`, or hides it.
    void place(const std::optional<all::MeasuredSegment>& segment, const QVector3D& viewpoint);

    Qt3DCore::QTransform* transform() const { return m_transform; }

    // The rod's radius for a line whose middle is `distance` from the viewer.
    static constexpr float kRadiusPerDistance = 0.002f;

private:
    Qt3DCore::QTransform* m_transform = nullptr;
};
