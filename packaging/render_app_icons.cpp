// Writes the window icon as the themed icons the desktop menu shows:
// <out>/hicolor/<N>x<N>/apps/<id>.png for each size given, each drawn at its own size.
// No scalable SVG: QSvgGenerator writes SVG Tiny, which has no clipping, and the microphone's
// grille is clipped to its capsule, so an SVG made that way would show the grille spilling out.
// Usage: render_app_icons <out> <id> <size>...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "icons/Icons.h"

#include <cstdio>

namespace {

bool writePng(const QString& folder, const QString& id, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icons::paintAppIcon(painter, size);
    }
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
    return QDir().mkpath(dir) &&
           image.convertToFormat(QImage::Format_ARGB32)
               .save(dir + QLatin1Char('/') + id + QStringLiteral(".png"), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    // Runs during the build, where there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: render_app_icons <out> <id> <size>...\n", stderr);
        return 2;
    }
    const QString& folder = args.at(1);
    const QString& id = args.at(2);
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0 || !writePng(folder, id, size)) {
            std::fprintf(stderr, "render_app_icons: cannot write the %s px icon\n",
                         qPrintable(args.at(i)));
            return 1;
        }
    }
    return 0;
}
