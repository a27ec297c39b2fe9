/*
 * Maps each ribbon accent to a fixed colour and makes colours readable as text. contrastRatio
 * compares two colours by relative luminance; readableOn mixes a colour towards black or white
 * until that ratio reaches kMinTextContrast; accentTextColor caches that result against white for
 * each accent.
 */
#include "Accent.h"

#include <algorithm>
#include <array>
#include <cmath>

QColor accentColor(RibbonAccent accent) {
    switch (accent) {
        case rcsaYellow:
            return QColor(0xB8, 0x8A, 0x00);
        case rcsaBlue:
            return QColor(0x2B, 0x57, 0x9A);
        case rcsaGreen:
            return QColor(0x21, 0x73, 0x46);
        case rcsaOrange:
            return QColor(0xB7, 0x47, 0x2A);
        case rcsaPurple:
            return QColor(0x7E, 0x38, 0x78);
    }
    // A value outside the enum falls through the switch and gets the purple accent.
    return QColor(0x7E, 0x38, 0x78);
}

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        // Undoes the sRGB curve per channel: values up to 0.04045 are linear, the rest follow the
        // power curve.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite for black: black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& color, const QColor& against) {
    if (contrastRatio(color, against) >= kMinTextContrast) return color;
    // Towards black on a light ground, towards white on a dark one, in small steps of the mix.
    const QColor target = luminance(against) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    const QColor from = color.toRgb();
    // Mixes in 1% steps; step 100 is the target itself.
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        const QColor mixed =
            QColor::fromRgbF(float(from.redF() + (target.redF() - from.redF()) * t),
                             float(from.greenF() + (target.greenF() - from.greenF()) * t),
                             float(from.blueF() + (target.blueF() - from.blueF()) * t));
        if (contrastRatio(mixed, against) >= kMinTextContrast) return mixed;
    }
    return target;
}

QColor accentTextColor(RibbonAccent accent) {
    // Worked out once per accent: the title strip asks at every paint.
    static const auto shades = [] {
        std::array<QColor, rcsaPurple + 1> a;
        for (int i = 0; i <= rcsaPurple; ++i)
            a[std::size_t(i)] = readableOn(accentColor(RibbonAccent(i)), Qt::white);
        return a;
    }();
    const int i = int(accent);
    // Indexes outside the table skip it and fall back to accentColor's purple.
    return i >= 0 && i <= rcsaPurple ? shades[std::size_t(i)] : accentColor(accent);
}
