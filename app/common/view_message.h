#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace all {

// A short message shown for a few seconds over the top-left corner of a widget
// (the 3D view), without taking the focus or the mouse and without stopping
// anything: the current stereo output after a change, or why a file did not
// open. The 3D view is a native window, which covers ordinary child widgets;
// so the message is a small window of its own, laid over it.
class ViewMessage : public QLabel {
    Q_OBJECT
public:
    // A child of `anchor`'s window; it goes with it.
    explicit ViewMessage(QWidget* anchor);

    // A message of no time (0 or less) stays until the next one or hide().
    void showMessage(const QString& text, int milliseconds = kShortMs);
    // Where over the anchor the message stands: from its top-left corner, or
    // with a negative y from its bottom-left corner.
    void setOffset(QPoint offset) { m_offset = offset; }

    static constexpr int kShortMs = 2000;
    static constexpr int kErrorMs = 6000;

private:
    QPointer<QWidget> m_anchor;
    QPoint m_offset{16, 16};
    QTimer m_hideTimer;
};

} // namespace all
