#pragma once

#include <QObject>

namespace all {
class StereoCamera;
}

// Camera-side SpaceMouse bridge: hears every view change of the camera. It is
// a Qt child of the camera it listens to.
class Spacemouse : public QObject {
    Q_OBJECT

public:
    explicit Spacemouse(all::StereoCamera* camera);

    all::StereoCamera* camera; // not owned; also the QObject parent

public slots:
    virtual void onViewChanged();
};
