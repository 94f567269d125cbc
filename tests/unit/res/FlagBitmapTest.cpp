#include "ExecutableFolder.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

// The language button shows the flag of the language it switches to, so the two glyphs must
// load and must not be swapped.
TEST(FlagBitmap, LoadsAsTheRightFlagOfOneSize) {
    const QImage britain(QDir(ExecutableFolder()).filePath("GB.bmp"));
    const QImage germany(QDir(ExecutableFolder()).filePath("DE.bmp"));
    ASSERT_FALSE(britain.isNull());
    ASSERT_FALSE(germany.isNull());
    EXPECT_EQ(britain.size(), germany.size());

    const auto at = [](const QImage& image, double x, double y) {
        return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
    };
    const struct {
        const QImage& image;
        double x;
        double y;
        QColor expected;
    } probes[] = {
        {germany, 0.5, 0.0, QColor(0x00, 0x00, 0x00)}, // black
        {germany, 0.5, 0.5, QColor(0xDD, 0x00, 0x00)}, // red
        {germany, 0.5, 1.0, QColor(0xFF, 0xCE, 0x00)}, // gold
        {britain, 0.5, 0.5, QColor(0xC8, 0x10, 0x2E)}, // centre of St George's cross
        {britain, 0.3, 0.0, QColor(0x01, 0x21, 0x69)}, // blue field at the top edge
        {britain, 0.7, 1.0, QColor(0x01, 0x21, 0x69)}, // blue field at the bottom edge
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(at(probe.image, probe.x, probe.y), probe.expected)
            << probe.x << "," << probe.y << " of " << (&probe.image == &britain ? "GB" : "DE");
    }
}
