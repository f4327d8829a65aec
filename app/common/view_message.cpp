/*
 * Shows a text in a frameless tool-tip window placed relative to an anchor widget, and lets a
 * single-shot timer hide it. The window takes its new size before it is placed, because a bottom
 * placement needs its height.
 */
#include "common/view_message.h"

namespace all {

namespace {

constexpr int kMaximumWidth = 900;

} // namespace

ViewMessage::ViewMessage(QWidget* anchor)
    : QLabel(anchor ? anchor->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_anchor(anchor) {
    setObjectName(QStringLiteral("viewMessage"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setMaximumWidth(kMaximumWidth);
    setMargin(8);
    setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(30, 30, 30, 220); "
                                 "border: 1px solid #8f8f91; font-size: 16px; }"));
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void ViewMessage::showMessage(const QString& text, int milliseconds) {
    setText(text);
    adjustSize();
    if (m_anchor) {
        // With an anchor 600 high, a y of -16 and a message 40 high, the top lands at 600 - 16 -
        // 40 = 544.
        const QPoint offset =
            m_offset.y() >= 0 ? m_offset : QPoint(m_offset.x(), m_anchor->height() + m_offset.y() - height());
        move(m_anchor->mapToGlobal(offset));
    }
    show();
    raise();
    if (milliseconds > 0)
        m_hideTimer.start(milliseconds);
    else
        m_hideTimer.stop();
}

} // namespace all
