#pragma once

#include <Qt3DCore/QEntity>

// The cursor's ring: a 12 x 12 (cursor units) textured plane in the local XZ
// plane, its normal +Y turned to the camera by the cursor.
class CursorBillboard : public Qt3DCore::QEntity {
    Q_OBJECT
public:
    explicit CursorBillboard(Qt3DCore::QNode* parent = nullptr);
    ~CursorBillboard() override;
};
