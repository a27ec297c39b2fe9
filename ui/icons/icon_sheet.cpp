// Development aid: renders every picture of the window into one enlarged contact sheet, so the
// drawings can be checked by eye. Usage: icon_sheet <out.png> [scale]
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "icons/Icons.h"

namespace {

// Draws one labelled cell, enlarged without smoothing so single pixels stay visible.
void cell(QPainter& p, int x, int y, const QPixmap& pixmap, int scale, const QString& label) {
    const QSize size = pixmap.size() * scale;
    p.drawPixmap(QRect(QPoint(x, y + 14), size), pixmap);
    p.drawText(QRect(x, y, size.width(), 14), Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: icon_sheet <out.png> [scale]");
        return 2;
    }
    const int scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const int columns = 13;
    const int step32 = 32 * scale + 10;
    const int step24 = 24 * scale + 10;
    const int rows32 = (icons::imageList32().size() + columns - 1) / columns;
    const int rows24 = (icons::imageList24().size() + columns - 1) / columns;
    const int width = columns * step32 + 10;
    const int height =
        10 + rows32 * (step32 + 14) + 20 + rows24 * (step24 + 14) + 20 + (256 + 14) + 10;

    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    // The left half of each row sits on white, the right on the window's grey, so the sheet
    // also shows how the halos and outlines work on both.
    p.fillRect(QRect(0, 0, width / 2, height), Qt::white);

    int y = 10;
    for (int i = 0; i < icons::imageList32().size(); ++i) {
        cell(p, 10 + (i % columns) * step32, y + (i / columns) * (step32 + 14), icons::image32(i),
             scale, QString::number(i));
    }
    y += rows32 * (step32 + 14) + 20;
    for (int i = 0; i < icons::imageList24().size(); ++i) {
        cell(p, 10 + (i % columns) * step32, y + (i / columns) * (step24 + 14), icons::image24(i),
             scale, QString::number(i));
    }
    y += rows24 * (step24 + 14) + 20;
    int x = 10;
    cell(p, x, y, icons::moreGlyph(), scale, QStringLiteral("more"));
    x += step32;
    cell(p, x, y, icons::folderGlyph(), scale, QStringLiteral("folder"));
    x += step32;
    cell(p, x, y, icons::donateGlyph(), scale, QStringLiteral("donate"));
    x += step32;
    // The window icon at its natural sizes, not enlarged.
    const QIcon appIcon = icons::appIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        cell(p, x, y, appIcon.pixmap(size, size), 1, QString::number(size));
        x += size + 10;
    }
    p.end();
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
