/*
 * Shows a timed text window near the corner of an anchor widget. showMessage sizes it to the text,
 * places it in screen coordinates and starts the timer that hides it.
 */
#include "common/view_message.h"

namespace all {

namespace {

constexpr QPoint kOffset(16, 16);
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
    // The anchor may be null or already destroyed; the message then keeps its current position.
    if (m_anchor)
        move(m_anchor->mapToGlobal(kOffset));
    show();
    raise();
    // Starting a running timer restarts it, so a newer message gets its full time.
    m_hideTimer.start(milliseconds);
}

} // namespace all
