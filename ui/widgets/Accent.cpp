#include "Accent.h"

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
    return QColor(0x7E, 0x38, 0x78);
}
