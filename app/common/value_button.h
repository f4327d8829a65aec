#pragma once

#include <QPoint>
#include <QPushButton>
#include <utility>

class QLabel;

namespace all {

// An icon button whose value changes by dragging across it with the left
// button: right (horizontal) or up (upright) increases it. The value shows
// on a label inside the button, at the bottom or rotated along the right edge.
class ValueButton : public QPushButton {
    Q_OBJECT

public:
    ValueButton(const QIcon& icon, bool horizontal, std::pair<float, float> range, float value,
                QWidget* parent = nullptr);

    // Shows `value` (and a short `note` below it) without emitting: the
    // button follows a value that changed elsewhere, and a drag goes on from it.
    void setValue(float value, const QString& note = {});

    QLabel* label = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float value = 0.0f;
    QPoint lastPos;
    bool firstMove = false;
    bool horizontal = true;

signals:
    void OnValueChanged(float value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace all
