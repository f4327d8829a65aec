// Stereo photos and stereo outputs in the whole program, read back from the
// screen: "Open Photo" from the panel, the output and eye shortcuts through
// the window system's key path, and a photo that does not open. Its own
// program: Qt 3D draws only in the first QApplication of a process.
#include "common/camera_control.h"
#include "common/stereo_output.h"
#include "common/stereo_photo.h"
#include "frame_counter.h"
#include "mpo_builder.h"
#include "program_under_test.h"
#include "stereo_forward_renderer.h"
#include "support/qt_input.h"
#include "support/stereo_output_cases.h"
#include "support/window_capture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

const QColor kLeft(220, 40, 30);
const QColor kRight(30, 60, 220);

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

void click(QPushButton* button) {
    sendMousePress(button, button->rect().center());
    sendMouseRelease(button, button->rect().center());
}

std::string describe(QColor c) {
    return c.name().toStdString();
}

} // namespace

TEST(Qt3DPhotoAndOutputs, OpenPhotoThenCycleOutputsAndSwapEyesThroughTheWindow) {
    QTemporaryDir dir;
    const QByteArray mpo = mpo_testing::buildMpo(mpo_testing::solidJpeg(kLeft, {64, 48}),
                                                 mpo_testing::solidJpeg(kRight, {64, 48}));
    const QString photo = writeFile(dir, QStringLiteral("pair.mpo"), mpo);
    const QString broken = writeFile(dir, QStringLiteral("broken.mpo"), mpo.first(mpo.size() * 3 / 4));

    // The pictures folder of the stereo photo (S): a folder of the test's own.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(pictures.startsWith(home.path()));
    const auto restoreHome = qScopeGuard([&] {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", realHome);
    });

    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    QWindow* view = app.window.renderWindow;
    ASSERT_TRUE(waitUntil([&] { return app.window.isVisible() && view->isExposed(); }));
    app.window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return app.window.isActiveWindow(); }));

    qt3d_testing::FrameCounter frames(app.qt3d->root());
    const auto grabView = [&] {
        const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Points away from the top-left corner, where the short messages show.
    const auto at = [](const QImage& image, double x, double y) {
        return image.pixelColor(int(x * image.width()), int(y * image.height()));
    };
    QImage shown;
    // The first grab of a frame rendered after the change that satisfies `accept`.
    const auto showsSoon = [&](const std::function<bool(const QImage&)>& accept) {
        if (!frames.waitForFrames())
            return false;
        return waitUntil(
            [&] {
                shown = grabView();
                return accept(shown);
            },
            20000);
    };

    // "Open Photo" from the panel: the MPO's first image is the left eye.
    app.openPhotoDialog = [&] { return photo; };
    click(app.window.cameraControl->findChild<QPushButton*>("openPhotoButton"));
    EXPECT_EQ(app.qt3d->renderer()->mode(), QStereoForwardRenderer::Mode::StereoImage);
    // A point `across` the split (0..0.5 the first half) and `along` it; left
    // then right side by side, top then bottom.
    const auto probe = [at](const QImage& image, bool topBottom, double across, double along) {
        return topBottom ? at(image, along, across) : at(image, across, along);
    };
    const auto halves = [probe](QColor first, QColor second, bool topBottom) {
        return [=](const QImage& image) {
            return colorNear(probe(image, topBottom, 0.3, 0.5), first, 10) &&
                   colorNear(probe(image, topBottom, 0.45, 0.9), first, 10) &&
                   colorNear(probe(image, topBottom, 0.55, 0.1), second, 10) &&
                   colorNear(probe(image, topBottom, 0.9, 0.9), second, 10);
        };
    };
    const auto shownHalves = [&](bool topBottom) {
        return describe(probe(shown, topBottom, 0.3, 0.5)) + " " +
               describe(probe(shown, topBottom, 0.55, 0.1));
    };
    EXPECT_TRUE(showsSoon(halves(kLeft, kRight, false))) << shownHalves(false);
    saveForInspection(shown, QStringLiteral("qt3d_app_photo_side_by_side.png"));

    // O: the next outputs, side by side at full width, then top and bottom,
    // named in the window.
    sendKeyClick(&app.window, Qt::Key_O);
    EXPECT_EQ(app.qt3d->stereoOutput(), StereoOutput::SideBySideFull);
    EXPECT_EQ(app.viewMessage->text(), stereoOutputTitle(StereoOutput::SideBySideFull));
    EXPECT_TRUE(showsSoon(halves(kLeft, kRight, false))) << shownHalves(false);
    sendKeyClick(&app.window, Qt::Key_O);
    EXPECT_EQ(app.qt3d->stereoOutput(), StereoOutput::TopBottom);
    EXPECT_TRUE(app.viewMessage->isVisible());
    EXPECT_EQ(app.viewMessage->text(), stereoOutputTitle(StereoOutput::TopBottom));
    EXPECT_TRUE(showsSoon(halves(kLeft, kRight, true))) << shownHalves(true);
    saveForInspection(shown, QStringLiteral("qt3d_app_photo_top_bottom.png"));

    // E: the eyes swap places.
    sendKeyClick(&app.window, Qt::Key_E);
    EXPECT_TRUE(app.qt3d->eyesSwapped());
    EXPECT_TRUE(showsSoon(halves(kRight, kLeft, true))) << shownHalves(true);

    // A photo that does not open keeps what is shown and says why in the window.
    app.openPhotoDialog = [&] { return broken; };
    click(app.window.cameraControl->findChild<QPushButton*>("openPhotoButton"));
    EXPECT_TRUE(app.viewMessage->isVisible());
    EXPECT_TRUE(app.viewMessage->text().contains(broken)) << app.viewMessage->text().toStdString();
    EXPECT_TRUE(app.viewMessage->text().contains(QLatin1String("truncated")))
        << app.viewMessage->text().toStdString();
    EXPECT_TRUE(showsSoon(halves(kRight, kLeft, true))) << "the photo on show stays: " << shownHalves(true);

    QString error;
    EXPECT_FALSE(app.openStereoPhoto(dir.filePath(QStringLiteral("missing.mpo")), &error));
    EXPECT_FALSE(error.isEmpty());

    // Round the cycle, eyes still swapped: back at side by side after every
    // composed output once, each showing the eyes where it puts them. The
    // short message in the top left corner is left out.
    QStringList seen;
    const EyeQuadrants left{kLeft, kLeft, kLeft, kLeft}, right{kRight, kRight, kRight, kRight};
    for (int i = 0; i < 11; ++i) {
        sendKeyClick(&app.window, Qt::Key_O);
        const StereoOutput output = app.qt3d->stereoOutput();
        seen.append(stereoOutputName(output));
        const QPoint origin = view->mapToGlobal(QPoint(0, 0)) * view->devicePixelRatio();
        std::vector<ColorProbe> probes;
        const QSize size = view->size() * view->devicePixelRatio();
        for (const ColorProbe& probe :
             quadrantProbes(output, true, size, origin.x(), origin.y(), left, right))
            if (probe.x > 0.5 || probe.y > 0.25)
                probes.push_back(probe);
        EXPECT_TRUE(showsSoon([&](const QImage& image) { return probesMissed(image, probes).empty(); }))
            << stereoOutputName(output).toStdString() << ": " << probesMissed(shown, probes);
        saveForInspection(shown,
                          QStringLiteral("qt3d_app_photo_%1_swapped.png").arg(stereoOutputName(output)));
    }
    // S: both eyes as an MPO in the pictures folder, as rendered though
    // they are shown swapped; the window says where.
    sendKeyClick(&app.window, Qt::Key_S);
    QStringList photos;
    EXPECT_TRUE(waitUntil([&] {
        photos = QDir(pictures).entryList({QStringLiteral("*.mpo")}, QDir::Files);
        return !photos.isEmpty() &&
               app.viewMessage->text().startsWith(QStringLiteral("Stereo photo saved to "));
    }));
    ASSERT_EQ(photos.size(), 1);
    EXPECT_TRUE(app.viewMessage->text().contains(QDir(pictures).filePath(photos.first())));
    QFile saved(QDir(pictures).filePath(photos.first()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const StereoPhoto pair = decodeMpoPhoto(saved.readAll());
    ASSERT_TRUE(pair.ok()) << pair.error.toStdString();
    const QSize eye = view->size() * view->devicePixelRatio();
    EXPECT_EQ(pair.sideBySide.size(), QSize(2 * eye.width(), eye.height()));
    EXPECT_TRUE(colorNear(at(pair.sideBySide, 0.25, 0.5), kLeft, 10))
        << describe(at(pair.sideBySide, 0.25, 0.5));
    EXPECT_TRUE(colorNear(at(pair.sideBySide, 0.75, 0.5), kRight, 10))
        << describe(at(pair.sideBySide, 0.75, 0.5));

    EXPECT_EQ(seen, QStringList({"top-bottom-full", "row-interleaved", "column-interleaved", "checkerboard",
                                 "anaglyph", "anaglyph-dubois", "anaglyph-green-magenta",
                                 "anaglyph-amber-blue", "left-eye", "right-eye", "side-by-side"}))
        << "no stereo buffers here, so quad-buffered stereo is left out";
    sendKeyClick(&app.window, Qt::Key_E);
    EXPECT_FALSE(app.qt3d->eyesSwapped());
    EXPECT_TRUE(showsSoon(halves(kLeft, kRight, false))) << shownHalves(false);
}
