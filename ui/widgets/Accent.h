#pragma once

#include <QColor>

// The colour accents of the title strip, in the order the ribbon numbers them. The accent
// selector lists them in another order (Purple first), so the two must not be confused.
enum RibbonAccent : int {
    rcsaYellow = 0,
    rcsaBlue = 1,
    rcsaGreen = 2,
    rcsaOrange = 3,
    rcsaPurple = 4,
};

QColor accentColor(RibbonAccent accent);

// Text must stand out from what it is drawn on by at least this contrast ratio (WCAG AA).
constexpr double kMinTextContrast = 4.5;

// The contrast ratio of two colours, 1 (the same) to 21 (black on white), by their relative
// luminance as WCAG defines it.
double contrastRatio(const QColor& a, const QColor& b);

// `color` darkened or lightened towards `against`'s opposite just enough that the two reach
// kMinTextContrast; `color` itself where it already does.
QColor readableOn(const QColor& color, const QColor& against);

// The accent where text meets it: behind white text (title strip, status bar) and as the colour
// of captions on the light pages. Darker than the accent where the accent is too light for that.
QColor accentTextColor(RibbonAccent accent);
