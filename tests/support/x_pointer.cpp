/*
 * Runs one xdotool process for each pointer action and, where Qt's own view matters, waits until
 * Qt has caught up. A press or release alone returns when xdotool exits; dragPointer() joins move,
 * press and release and waits for Qt after each.
 */
#include "support/x_pointer.h"

#include "support/qt_input.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

namespace testing_support {

namespace {

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A program that cannot start or outlasts 10 seconds fails waitForFinished(); the exit code
    // means something only after a normal exit.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

bool movePointer(QPoint global) {
    // xdotool's --sync waits for a move, which never comes when the pointer is there already.
    if (QCursor::pos() == global)
        return true;
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                  QString::number(global.y())}))
        return false;
    // Qt learns of the move from the event it is sent.
    return waitUntil([&] { return QCursor::pos() == global; });
}

bool pressPointer() {
    return xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

bool releasePointer() {
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool dragPointer(QPoint from, QPoint to, int steps, const std::function<bool(QPoint)>& moveSeen) {
    if (!movePointer(from) || !pressPointer())
        return false;
    if (!waitUntil([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }))
        return false;
    for (int i = 1; i <= steps; ++i) {
        // Each stop is worked out from `from`, so rounding does not add up and the last is exactly
        // `to`: 0 to 10 in 4 steps gives 3, 5, 8, 10.
        const QPoint at = from + (to - from) * i / steps;
        if (!movePointer(at) || !waitUntil([&] { return moveSeen(at); }))
            return false;
    }
    return releasePointer() &&
           waitUntil([] { return !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); });
}

} // namespace testing_support
