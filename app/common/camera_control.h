#pragma once

#include <QWidget>

namespace all {

class ValueButton;

// Content of the "Camera" dock: icon buttons for the photograph, the model,
// the 3D cursor and closing, a button that opens a stereo photo, drag-value buttons for eye disparity and
// focus plane, and the logos. It emits what the user does and shows the
// camera's values it is handed; the application connects it.
class CameraControl : public QWidget {
    Q_OBJECT

public:
    explicit CameraControl(QWidget* parent = nullptr);

    // The camera's values, shown without emitting; `limited` says that the
    // disparity is held below the one asked for.
    void showEyeDisparity(float value, bool limited);
    void showFocusPlane(float value);

signals:
    void OnEyeDisparityChanged(float value);
    void OnFocusPlaneChanged(float value);
    void OnLoadImage();
    void OnLoadModel();
    void OnToggleCursor(bool checked);
    void OnClose();
    // The narrow "Open Photo" button beside the photograph button.
    void OnOpenPhoto();
    // The narrow "Model Size" button beside the model button.
    void OnShowModelSize();

private:
    ValueButton* m_disparityButton = nullptr;
    ValueButton* m_focusButton = nullptr;
};

} // namespace all
