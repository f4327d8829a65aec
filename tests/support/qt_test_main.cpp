// main() for test programs that need a QApplication alive while tests run.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    // Qt 3D must pick its OpenGL renderer before any of its objects exist.
    qputenv("QT3D_RENDERER", "opengl");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
