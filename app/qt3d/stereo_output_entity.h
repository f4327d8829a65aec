#pragma once

#include "common/stereo_output.h"

#include <Qt3DCore/QEntity>

class StereoOutputMaterial;

// The window-covering quad that shows the composed stereo output. It lives in
// the scene tree (Qt 3D only draws entities there) but only the frame graph's
// output branch draws it.
class StereoOutputEntity : public Qt3DCore::QEntity {
public:
    explicit StereoOutputEntity(Qt3DCore::QNode* parent = nullptr);
    ~StereoOutputEntity() override;

    StereoOutputMaterial* material = nullptr;
};
