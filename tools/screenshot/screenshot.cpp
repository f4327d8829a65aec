// duoscope_screenshot OUT.png: saves what the X screen shows.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: duoscope_screenshot OUT.png\n");
        return 2;
    }
    // The application object must exist before the screen is queried or a pixmap is made.
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 grabs the whole screen, and save() picks the image format from the file name's
    // suffix.
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "duoscope_screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
