/*
 * Compares a label that draws its text turned by a quarter with a plain QLabel, first by size
 * hints and then by rendering it into an image and measuring the painted pixels.
 */
#include "common/vertical_label.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Bounding box of the pixels the text painted (the label's background is left transparent).
QRect inkBounds(const QImage& image) {
    // A null rectangle united with another yields the other, so an image without ink returns an
    // invalid one.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(VerticalLabelTest, HintsAreTheTurnedLabelHints) {
    QLabel plain;
    all::VerticalLabel turned;
    for (QLabel* label : {&plain, static_cast<QLabel*>(&turned)}) {
        label->setFont(QFont("Arial", 15));
        label->setText("12.34");
    }
    EXPECT_EQ(turned.sizeHint(), plain.sizeHint().transposed());
    EXPECT_EQ(turned.minimumSizeHint(), plain.minimumSizeHint().transposed());
    EXPECT_GT(turned.sizeHint().height(), turned.sizeHint().width());
}

TEST(VerticalLabelTest, TextRunsDownwardsFromTheTopLeft) {
    all::VerticalLabel label;
    label.setFont(QFont("Arial", 15));
    label.setText("100.00");
    label.resize(label.sizeHint());

    QImage image(label.size(), QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, which could otherwise count as ink.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the background out of the image, so alpha
    // alone marks the text.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect ink = inkBounds(image);
    // Must stop here: with no ink the loop below would visit no pixel and allDark would pass.
    ASSERT_TRUE(ink.isValid()) << "nothing was painted";
    EXPECT_GT(ink.height(), 2 * ink.width()) << "the text should stand upright";
    EXPECT_LT(ink.top(), label.height() / 4) << "the text should start at the top";
    // Drawn with a black pen.
    bool allDark = true;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) > 64)
                allDark = false;
    EXPECT_TRUE(allDark);
}

} // namespace
