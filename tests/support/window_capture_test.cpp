// The capture helper reads back what a Qt 3D window really shows.
#include "support/window_capture.h"

#include <gtest/gtest.h>

#include <Qt3DCore/QEntity>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/Qt3DWindow>

using testing_support::colorNear;
using testing_support::grabWindowWhen;

TEST(WindowCapture, ReadsBackTheClearColourAndFollowsAChange)
{
    Qt3DExtras::Qt3DWindow window;
    window.resize(160, 120);
    window.defaultFrameGraph()->setClearColor(QColor(255, 0, 0));
    window.setRootEntity(new Qt3DCore::QEntity);
    window.show();

    const auto centreIs = [](QColor expected) {
        return [expected](const QImage& image) {
            return colorNear(image.pixelColor(image.width() / 2, image.height() / 2), expected);
        };
    };

    QImage red = grabWindowWhen(&window, centreIs(Qt::red));
    ASSERT_FALSE(red.isNull());
    EXPECT_TRUE(centreIs(Qt::red)(red)) << "centre pixel " << red.pixelColor(80, 60).name().toStdString();

    // A capture that only ever returned the first frame would fail here.
    window.defaultFrameGraph()->setClearColor(QColor(0, 0, 255));
    QImage blue = grabWindowWhen(&window, centreIs(Qt::blue));
    EXPECT_TRUE(centreIs(Qt::blue)(blue)) << "centre pixel " << blue.pixelColor(80, 60).name().toStdString();
    EXPECT_FALSE(centreIs(Qt::red)(blue));
}
