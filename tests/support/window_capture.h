#pragma once

// Reads back what a window shows on the X server, so rendering tests can
// assert on pixels of the real on-screen result (after any composition or
// presentation step), not on an intermediate render target.

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

class QWindow;

namespace testing_support {

// The window's current contents as the X server holds them, in device pixels.
QImage grabWindow(QWindow* window);

// What the screen shows where `window` is, in device pixels: also the picture
// of a GL window embedded in another, which is composed on the screen only.
QImage grabScreenArea(QWindow* window);

// Grabs repeatedly, running the event loop in between, until `accept` is true
// for a grab or `timeoutMs` passes. Returns the last grab either way; software
// renderers need a few frames before the first image lands.
QImage grabWindowWhen(QWindow* window, const std::function<bool(const QImage&)>& accept,
                      int timeoutMs = 15000);

// Saves `image` as `fileName` in the test's temporary folder (TMPDIR, which the
// test runner points at a folder of the build), for a person to look at after
// a run; never into the working directory. Returns the path.
QString saveForInspection(const QImage& image, const QString& fileName);

// True when each channel differs by at most `tolerance`.
bool colorNear(QColor actual, QColor expected, int tolerance = 8);

// Share of pixels (every second one in each direction) whose colour differs by
// more than 24 in a channel between two images; 1 when their sizes differ.
double changedShare(const QImage& a, const QImage& b);

} // namespace testing_support
