#pragma once

#include <QLabel>

namespace all {

// A label drawn turned by 90 degrees, its text running downwards from the
// top-left corner; used for the value of an upright value button.
class VerticalLabel : public QLabel {
public:
    explicit VerticalLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace all
