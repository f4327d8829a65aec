// duoscope_startup_timer PROGRAM [TIMEOUT_MS]: starts PROGRAM and prints the
// milliseconds until the 3D view shows its first rendered frame, read from
// the X screen: the middle of the view's area stops being one flat colour
// (nothing drawn yet, or only a cleared image) once a scene is on it.
// Ends PROGRAM afterwards. Exit code 1 when no frame showed in time.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cmath>
#include <cstdio>

namespace {

// The spread of brightness over the area; a rendered scene has texture and
// shading, an unpainted or cleared view has none.
double brightnessSpread(const QImage& image) {
    double sum = 0.0, sumSquares = 0.0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const double v = qGray(image.pixel(x, y));
            sum += v;
            sumSquares += v * v;
            ++count;
        }
    if (count == 0)
        return 0.0;
    const double mean = sum / count;
    return std::sqrt(std::max(0.0, sumSquares / count - mean * mean));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: duoscope_startup_timer PROGRAM [TIMEOUT_MS]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 120000;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "duoscope_startup_timer: no screen\n");
        return 2;
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(QString::fromLocal8Bit(argv[1]), {});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "duoscope_startup_timer: cannot start %s\n", argv[1]);
        return 2;
    }

    // Both programs open their main window at the top left; the 3D view
    // fills it but for the panel on the right.
    const QRect area(500, 300, 600, 400);
    int shownAt = -1;
    while (clock.elapsed() < timeoutMs && program.state() == QProcess::Running) {
        const QImage grab = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        if (brightnessSpread(grab) > 6.0) {
            shownAt = int(clock.elapsed());
            break;
        }
        program.waitForFinished(10);
        QThread::msleep(10);
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    if (shownAt < 0) {
        std::fprintf(stderr, "duoscope_startup_timer: %s showed no frame\n", argv[1]);
        return 1;
    }
    std::printf("%d\n", shownAt);
    return 0;
}
