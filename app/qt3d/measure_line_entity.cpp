/*
 * Shows a measured segment as one cylinder that is built once and then only moved, turned and
 * stretched. The constructor assembles mesh, material and transform and leaves the entity
 * disabled; place() rewrites the transform and enables the entity, or disables it when there is
 * nothing to draw.
 */
#include "measure_line_entity.h"

#include <QQuaternion>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QCylinderMesh>
#include <Qt3DExtras/QPhongMaterial>
#include <algorithm>

MeasureLineEntity::MeasureLineEntity(Qt3DCore::QNode* parent)
    : Qt3DCore::QEntity(parent)
    , m_transform(new Qt3DCore::QTransform) {
    setObjectName(QStringLiteral("Measure Line"));
    // Unit radius and length along +y, centred: the transform stretches it.
    auto* mesh = new Qt3DExtras::QCylinderMesh;
    mesh->setRadius(1.0f);
    mesh->setLength(1.0f);
    mesh->setSlices(8);
    auto* material = new Qt3DExtras::QPhongMaterial;
    const QColor yellow(255, 217, 26);
    material->setAmbient(yellow);
    material->setDiffuse(yellow);
    material->setShininess(10.0f);
    addComponent(mesh);
    addComponent(material);
    addComponent(m_transform);
    setEnabled(false);
}

MeasureLineEntity::~MeasureLineEntity() = default;

void MeasureLineEntity::place(const std::optional<all::MeasuredSegment>& segment,
                              const QVector3D& viewpoint) {
    const QVector3D from =
        segment ? QVector3D(segment->from.x, segment->from.y, segment->from.z) : QVector3D();
    const QVector3D to = segment ? QVector3D(segment->to.x, segment->to.y, segment->to.z) : QVector3D();
    const float length = (to - from).length();
    // Written as !(length > 0) so that a NaN length hides the rod too; two equal points give no
    // direction to turn to, and the division below needs a length above zero.
    if (!segment || !(length > 0.0f)) {
        setEnabled(false);
        return;
    }
    const QVector3D middle = (from + to) * 0.5f;
    // The larger of viewing distance and length counts: seen from 5 away, a line of 2 gets radius
    // 0.01, a line of 20 gets 0.04.
    const float radius = std::max(viewpoint.distanceToPoint(middle), length) * kRadiusPerDistance;
    m_transform->setTranslation(middle);
    m_transform->setRotation(QQuaternion::rotationTo(QVector3D(0.0f, 1.0f, 0.0f), (to - from) / length));
    m_transform->setScale3D(QVector3D(radius, length, radius));
    setEnabled(true);
}
