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
