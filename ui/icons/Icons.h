#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

class QPainter;

// Every picture the window shows, drawn in code so the program ships no icon files.
namespace icons {

// imgLst32: 52 images of 32 x 32 (indexes 0 to 51).
// imgLst24: 53 images of 24 x 24 (indexes 0 to 52).
// Index 0 a hand-held microphone, 1 a stand microphone, 2..26 the stand microphone and 27..51 the
// hand-held microphone, each with one of 25 overlay signs in this order: plus in a circle, plus,
// radiation sign, flame, cloud, pause, play, record dot, stop square, clock, cross in a circle,
// cross, exclamation mark in a circle, information sign, film reel, film strip, music note, sun,
// tick in a circle, tick, printer, minus in a circle, minus, signal bars, warning triangle.
// Index 52 (24 px list only): a yellow folder with a red music note.
constexpr int kImageCount32 = 52;
constexpr int kImageCount24 = 53;
// Every picture of a list (each drawn once, when first asked for).
const QList<QPixmap>& imageList32();
const QList<QPixmap>& imageList24();

// One picture, the same as the list's; out-of-range indexes give a null pixmap.
QPixmap image32(int index);
QPixmap image24(int index);

QPixmap moreGlyph();    // 32 x 32: three light-blue dots in a row
QPixmap folderGlyph();  // 24 x 24: yellow folder with a red music note
QPixmap donateGlyph();  // 24 x 24: a donation badge (blue "P" coin)
QIcon appIcon();        // window icon: the stand microphone at several sizes
// The window icon's drawing into any painter (the themed icons at sizes the window does not
// use), filling a size x size square from the painter's origin.
void paintAppIcon(QPainter& painter, int size);

}  // namespace icons
