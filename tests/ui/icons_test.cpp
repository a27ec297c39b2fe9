/*
 * Tests the icon set: two lists of microphone images, one of 32-pixel and one of 24-pixel pixmaps,
 * plus button glyphs and the application icon. Pixmaps are converted to ARGB32 and judged by
 * counting pixels that pass colour tests or differ between two images, so the checks bear on what
 * is drawn rather than on exact pixel values. kLists drives the tests that apply to both lists
 * alike, while tests of single images reach into the lists by index.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <climits>
#include <cstdlib>
#include <functional>

#include "icons/Icons.h"

namespace {

// One row per list: its accessor, the accessor for a single index, the pixel size and the number
// of images expected.
struct ListCase {
    const char* name;
    int size;
    int count;
    std::function<const QList<QPixmap>&()> list;
    std::function<QPixmap(int)> image;
};

// The 24-pixel list holds one image more; index 52 is the folder that
// FolderImageIsYellowWithARedNote checks.
const ListCase kLists[] = {
    {"imgLst32", 32, 52, icons::imageList32, icons::image32},
    {"imgLst24", 24, 53, icons::imageList24, icons::image24},
};

// ARGB32 is not premultiplied, so qRed and the other channel reads give the stored colour whatever
// the pixmap's own format was.
QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int n = 0;
    // QRect's bottom() and right() are inclusive, so the loops cover exactly width by height
    // pixels.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// Pixels whose colour or alpha differ clearly, not by anti-aliasing noise.
int clearlyDifferent(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                          std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            // A pixel counts once the summed channel gap passes 60: a gap of 20 in each of the
            // four channels sums to 80 and counts, while 15 in each sums to exactly 60 and does
            // not.
            n += d > 60 ? 1 : 0;
        }
    }
    return n;
}

bool opaque(QRgb p) {
    return qAlpha(p) == 255;
}
bool clear(QRgb p) {
    return qAlpha(p) == 0;
}
bool red(QRgb p) {
    return qAlpha(p) > 200 && qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool yellow(QRgb p) {
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 120;
}

void expectWellFormed(const QPixmap& pixmap, int size, const QString& what) {
    SCOPED_TRACE(what.toStdString());
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(size, size));
    EXPECT_TRUE(pixmap.hasAlphaChannel());
    const QImage image = argb(pixmap);
    const QRect all = image.rect();
    // Drawn, but not a filled square: the background must show through around the picture.
    EXPECT_GE(countPixels(image, all, opaque), size * size / 20);
    EXPECT_GE(countPixels(image, all, clear), size * size / 10);
}

}  // namespace

TEST(Icons, ListsHoldTheAgreedNumberOfImages) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list().size(), c.count);
    }
}

TEST(Icons, EveryImageHasItsSizeAndTransparency) {
    for (const ListCase& c : kLists) {
        for (int i = 0; i < c.count; ++i) {
            expectWellFormed(c.image(i), c.size, QStringLiteral("%1[%2]").arg(c.name).arg(i));
        }
    }
}

TEST(Icons, ListsAreBuiltOnceAndShared) {
    EXPECT_EQ(&icons::imageList32(), &icons::imageList32());
    EXPECT_EQ(&icons::imageList24(), &icons::imageList24());
    // Equal cache keys show that the single-image accessor hands back the pixmap stored in the
    // list, not a fresh copy.
    EXPECT_EQ(icons::image32(9).cacheKey(), icons::imageList32().at(9).cacheKey());
    EXPECT_EQ(icons::image24(52).cacheKey(), icons::imageList24().at(52).cacheKey());
}

TEST(Icons, OutOfRangeIndexGivesNullPixmap) {
    // Index 52 exists only in the 24-pixel list, so it is out of range here but valid below.
    for (int i : {-1, 52, 53, INT_MIN, INT_MAX}) EXPECT_TRUE(icons::image32(i).isNull()) << i;
    for (int i : {-1, 53, 54, INT_MIN, INT_MAX}) EXPECT_TRUE(icons::image24(i).isNull()) << i;
    EXPECT_FALSE(icons::image32(51).isNull());
    EXPECT_FALSE(icons::image24(52).isNull());
}

TEST(Icons, HandHeldAndStandMicrophonesDiffer) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        const QImage hand = argb(c.image(0)), stand = argb(c.image(1));
        EXPECT_GE(clearlyDifferent(hand, stand, hand.rect()), c.size * c.size / 8);
    }
}

// Each of the 25 signs must be told apart from every other, on both microphones.
TEST(Icons, EveryOverlaySignIsDistinct) {
    for (const ListCase& c : kLists) {
        // Signs come in two blocks of 25, indices 2 to 26 and 27 to 51, and pairs are compared
        // only within a block.
        for (int first : {2, 27}) {
            for (int i = first; i < first + 25; ++i) {
                for (int j = i + 1; j < first + 25; ++j) {
                    const QImage a = argb(c.image(i)), b = argb(c.image(j));
                    // At 32 pixels two signs must differ clearly in at least 16 pixels; at 24, in
                    // at least 12.
                    EXPECT_GE(clearlyDifferent(a, b, a.rect()), c.size / 2)
                        << c.name << " images " << i << " and " << j;
                }
            }
        }
    }
}

// The sign sits in the lower-right corner over the plain microphone: the upper-left quarter is
// the microphone alone, and the sign itself changes the lower-right quarter.
TEST(Icons, OverlaySignsSitInTheLowerRightOverTheirMicrophone) {
    for (const ListCase& c : kLists) {
        const int half = c.size / 2;
        const QRect upperLeft(0, 0, half, half);
        const QRect lowerRight(half, half, half, half);
        for (int i = 2; i <= 51; ++i) {
            SCOPED_TRACE(QStringLiteral("%1[%2]").arg(c.name).arg(i).toStdString());
            // Indices below 27 are compared against image 1 and the rest against image 0, matching
            // the two blocks of signs.
            const QImage base = argb(c.image(i < 27 ? 1 : 0));
            const QImage image = argb(c.image(i));
            EXPECT_EQ(clearlyDifferent(base, image, upperLeft), 0);
            // With half at 16, the sign must change at least 32 of the 256 lower-right pixels.
            EXPECT_GE(clearlyDifferent(base, image, lowerRight), half * half / 8);
        }
    }
}

// The two lists show the same pictures; only the size differs.
TEST(Icons, BothListsShowTheSamePictures) {
    // Only the first 52 indices are shared, since the 32-pixel list ends at 51.
    for (int i = 0; i < 52; ++i) {
        const QImage big = argb(icons::image32(i))
                               .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
        const QImage small = argb(icons::image24(i));
        long alphaDiff = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                alphaDiff += std::abs(qAlpha(big.pixel(x, y)) - qAlpha(small.pixel(x, y)));
            }
        }
        // Only alpha is compared, and as a mean over the 576 pixels, so the shapes must match
        // while shading lost in smooth scaling is tolerated.
        EXPECT_LT(alphaDiff / (24 * 24), 25) << "image " << i;
    }
}

TEST(Icons, RecordImageHasARedDotInTheLowerRight) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        const int half = c.size / 2;
        const QRect lowerRight(half, half, half, half);
        // At 32 pixels at least 64 of the 256 lower-right pixels must be red.
        EXPECT_GE(countPixels(argb(c.image(9)), lowerRight, red), half * half / 4);
        // The microphone itself and the stop sign are not red.
        EXPECT_EQ(countPixels(argb(c.image(1)), argb(c.image(1)).rect(), red), 0);
        EXPECT_EQ(countPixels(argb(c.image(10)), lowerRight, red), 0);
    }
}

TEST(Icons, FolderImageIsYellowWithARedNote) {
    // The folder image in the 24-pixel list and the folder glyph are held to the same colour
    // counts.
    for (const QPixmap& folder : {icons::image24(52), icons::folderGlyph()}) {
        const QImage image = argb(folder);
        EXPECT_GE(countPixels(image, image.rect(), yellow), 60);
        EXPECT_GE(countPixels(image, image.rect(), red), 12);
    }
}

TEST(Icons, ButtonGlyphsHaveTheirSizes) {
    expectWellFormed(icons::moreGlyph(), 32, QStringLiteral("more"));
    expectWellFormed(icons::folderGlyph(), 24, QStringLiteral("folder"));
    expectWellFormed(icons::donateGlyph(), 24, QStringLiteral("donate"));

    // Light-blue dots; a blue coin with a white letter.
    const QImage more = argb(icons::moreGlyph());
    EXPECT_GE(
        countPixels(more, more.rect(),
                    [](QRgb p) { return opaque(p) && qBlue(p) > 200 && qBlue(p) > qRed(p) + 40; }),
        60);
    const QImage coin = argb(icons::donateGlyph());
    EXPECT_GE(
        countPixels(coin, coin.rect(), [](QRgb p) { return opaque(p) && qBlue(p) > qRed(p) + 60; }),
        120);
    EXPECT_GE(
        countPixels(
            coin, coin.rect(),
            [](QRgb p) { return opaque(p) && qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }),
        25);
}

TEST(Icons, AppIconOffersEverySize) {
    const QIcon icon = icons::appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // Each size is asked of the icon itself, so a size that would have to be scaled from another
    // one would fail expectWellFormed's checks.
    for (int s : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
        const QPixmap pixmap = icon.pixmap(QSize(s, s));
        expectWellFormed(pixmap, s, QStringLiteral("app icon %1").arg(s));
    }
}
