#pragma once

#include <Qt3DCore/QEntity>

// The cursor's core: a light-yellow sphere of radius 1 in cursor units.
class CursorSphere : public Qt3DCore::QEntity {
    Q_OBJECT
public:
    explicit CursorSphere(Qt3DCore::QNode* parent = nullptr);
    ~CursorSphere() override;
};
