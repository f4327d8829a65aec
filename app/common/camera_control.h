#pragma once

#include <QWidget>

namespace all {

// Content of the "Camera" dock: icon buttons for the photograph, the model,
// the 3D cursor and closing, a button that opens a stereo photo, drag-value buttons for eye disparity and
// focus plane, and the logos. It only emits; the application connects it.
class CameraControl : public QWidget {
    Q_OBJECT

public:
    explicit CameraControl(QWidget* parent = nullptr);

signals:
    void OnEyeDisparityChanged(float value);
    void OnFocusPlaneChanged(float value);
    void OnLoadImage();
    void OnLoadModel();
    void OnToggleCursor(bool checked);
    void OnClose();
    // The narrow "Open Photo" button beside the photograph button.
    void OnOpenPhoto();
};

} // namespace all
