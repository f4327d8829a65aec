/*
 * Turns left-button drags on a push button into a number kept within a range and shown on a label
 * inside it. A press only arms the drag: the first move after it records the pointer's position,
 * and each later move adds the distance since the previous one, rewrites the label and emits the
 * signal. setValue writes the same field without emitting.
 */
#include "common/value_button.h"

#include "common/vertical_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

namespace all {

namespace {

// Share of the full range that one pixel of drag covers.
constexpr float kRangePerPixel = 0.005f;

QString formatValue(float value) {
    return QString::number(value, 'f', 2);
}

} // namespace

ValueButton::ValueButton(const QIcon& icon, bool horizontal, std::pair<float, float> range, float value,
                         QWidget* parent)
    : QPushButton(icon, QString(), parent)
    , label(horizontal ? new QLabel(this) : new VerticalLabel(this))
    , minimum(range.first)
    , maximum(range.second)
    , value(value)
    , horizontal(horizontal) {
    label->setFont(QFont(QStringLiteral("Arial"), 15));
    label->setAlignment(Qt::AlignCenter);
    label->setText(formatValue(value));

    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->setAlignment(horizontal ? (Qt::AlignBottom | Qt::AlignHCenter)
                                    : (Qt::AlignRight | Qt::AlignVCenter));
}

void ValueButton::setValue(float newValue, const QString& note) {
    // Stored as given, without clamping. The note lasts until the next drag step rewrites the
    // label.
    value = newValue;
    label->setText(note.isEmpty() ? formatValue(value) : formatValue(value) + QLatin1Char('\n') + note);
}

void ValueButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        firstMove = true;
    QPushButton::mousePressEvent(event);
}

void ValueButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
}

void ValueButton::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QPoint position = event->position().toPoint();
        // lastPos still holds the end of the previous drag here; measuring from it would make the
        // value jump.
        if (firstMove) {
            firstMove = false;
            lastPos = position;
        } else {
            // Widget y grows downwards, so the upright case subtracts the other way round.
            const int d = horizontal ? position.x() - lastPos.x() : lastPos.y() - position.y();
            // With a range of 0 to 2, ten pixels add 2 * 10 * 0.005 = 0.1.
            value = std::clamp(value + (maximum - minimum) * static_cast<float>(d) * kRangePerPixel, minimum,
                               maximum);
            lastPos = position;
            label->setText(formatValue(value));
            // Also at a limit, so receivers always hear the value the drag ended on.
            emit OnValueChanged(value);
        }
    }
    QPushButton::mouseMoveEvent(event);
}

} // namespace all
