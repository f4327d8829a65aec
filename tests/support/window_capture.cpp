/*
 * Takes pictures of a window, or of its place on the screen, through QScreen and compares colours
 * in them. Both grabs end as Format_RGB32 and come back null when there is no screen.
 * grabWindowWhen() polls grabWindow(), and changedShare() counts with colorNear(), so tolerances
 * hold per channel.
 */
#include "support/window_capture.h"

#include "support/qt_input.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

namespace testing_support {

QImage grabWindow(QWindow* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage grabScreenArea(QWindow* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage grabWindowWhen(QWindow* window, const std::function<bool(const QImage&)>& accept, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QImage image;
    for (;;) {
        processEventsFor(50);
        image = grabWindow(window);
        // The deadline is read after a grab, so even a timeout of 0 gives one. A null grab never
        // reaches `accept`, and after a timeout the image may be one it refused, so callers check
        // again.
        if ((!image.isNull() && accept(image)) || deadline.hasExpired())
            return image;
    }
}

QString saveForInspection(const QImage& image, const QString& fileName) {
    const QString path = QDir::temp().filePath(fileName);
    image.save(path);
    return path;
}

bool colorNear(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

double changedShare(const QImage& a, const QImage& b)
{
    // A null image counts as wholly changed even against another null one, so a failed grab cannot
    // pass for an unchanged picture.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 changed = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            if (!colorNear(a.pixelColor(x, y), b.pixelColor(x, y), 24))
                ++changed;
    return double(changed) / (double(a.width() / 2) * double(a.height() / 2));
}

} // namespace testing_support
