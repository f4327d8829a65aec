/*
 * Paints a label's text turned a quarter clockwise and swaps the width and height of its size
 * hints to suit.
 */
#include "common/vertical_label.h"

#include <QPainter>

namespace all {

VerticalLabel::VerticalLabel(QWidget* parent)
    : QLabel(parent) {}

QSize VerticalLabel::sizeHint() const {
    return QLabel::sizeHint().transposed();
}

QSize VerticalLabel::minimumSizeHint() const {
    return QLabel::minimumSizeHint().transposed();
}

void VerticalLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::Dense1Pattern);
    painter.rotate(90);
    // After the rotation the baseline runs down the left edge and the letters rise to the right,
    // into the widget.
    painter.drawText(0, 0, text());
}

} // namespace all
