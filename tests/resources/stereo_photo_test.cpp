// The side-by-side photograph has real depth: a near object shifts further
// between the two halves than a far one, and in the direction parallel eyes
// see it (to the left in the right eye's view).
#include <QImage>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Horizontal shift (left-half x minus right-half x) at which a square patch
// around (x, y) of the left eye matches the right eye best.
int disparityAt(const QImage& gray, int x, int y, int maxShift) {
    const int half = gray.width() / 2, r = 40;
    long best = LONG_MAX;
    int bestShift = 0;
    for (int shift = -8; shift <= maxShift; ++shift) {
        long sad = 0;
        for (int j = -r; j <= r; ++j) {
            const uchar* left = gray.constScanLine(y + j);
            for (int i = -r; i <= r; ++i)
                sad += std::abs(int(left[x + i]) - int(left[half + x + i - shift]));
        }
        if (sad < best) {
            best = sad;
            bestShift = shift;
        }
    }
    return bestShift;
}

TEST(StereoPhoto, HalvesAreTwoEyesOfOneScene) {
    QImage photo(":/13_3840x2160_sbs.jpg");
    ASSERT_EQ(photo.size(), QSize(3840, 2160));
    QImage gray = photo.convertToFormat(QImage::Format_Grayscale8);

    // The front of the stone plinth under the red ball, about 2 m away, and
    // the edge of the gate at the end of the plaza, about 33 m away.
    const int nearShift = disparityAt(gray, 503, 1948, 120);
    const int farShift = disparityAt(gray, 879, 707, 120);
    EXPECT_GE(nearShift, 40);
    EXPECT_LE(nearShift, 65);
    EXPECT_GE(farShift, 0);
    EXPECT_LE(farShift, 8);
    EXPECT_GT(nearShift, farShift + 30);
}

TEST(StereoPhoto, HalvesAreNotCopies) {
    QImage gray = QImage(":/13_3840x2160_sbs.jpg").convertToFormat(QImage::Format_Grayscale8);
    const int half = gray.width() / 2;
    long difference = 0;
    for (int y = 0; y < gray.height(); y += 8) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < half; x += 8)
            difference += std::abs(int(row[x]) - int(row[half + x]));
    }
    EXPECT_GT(difference / ((gray.height() / 8) * (half / 8)), 2) << "the two eyes see the same picture";
}

} // namespace
