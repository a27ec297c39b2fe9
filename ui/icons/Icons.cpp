/*
 * Draws every picture in code rather than loading files: microphone list images with an optional
 * overlay sign, a folder, a coin, a row of dots, and the window icon. render makes a transparent
 * square image, scales a painter from a fixed grid to the pixel size, and hands the draw function
 * a Pen holding one device pixel in grid units; the draw functions build their pictures from
 * shared path and gradient helpers. listImage maps an index to a microphone kind and a Sign.
 * lazyAt fills two static pixmap caches one entry at a time on the GUI thread, and AppIconEngine
 * keeps its own cache per requested size.
 */
#include "icons/Icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

// Every picture is drawn as vector paths on a fixed grid (32 units for the image lists and the
// "More" glyph, 24 units for the 24 px glyphs) and the painter scales the grid to the target
// size. Outlines and halos are given in device pixels, so they stay one crisp pixel wide at
// 24 px as well as at 32 px and on the large window icon.
namespace icons {
namespace {

// Index 52 is the folder, which is drawn on the 24 grid whichever list asks for it.
constexpr int kFolderIndex = 52;
// Index layout used by listImage: 0 is a plain hand microphone, 1 a plain stand microphone, 2 to
// 26 a stand microphone with Sign index − 2, and 27 to 51 a hand microphone with Sign index − 27.
constexpr int kFirstStandOverlay = 2;
constexpr int kFirstHandOverlay = 27;
constexpr int kOverlayCount = 25;

// The order is the index offset: Sign k sits at list index 2 + k on the stand microphone and 27 +
// k on the hand microphone, so reordering moves pictures in both lists.
enum class Sign {
    PlusCircle,
    Plus,
    Radiation,
    Flame,
    Cloud,
    Pause,
    Play,
    Record,
    Stop,
    Clock,
    CrossCircle,
    Cross,
    ExclamationCircle,
    Information,
    FilmReel,
    FilmStrip,
    MusicNote,
    Sun,
    TickCircle,
    Tick,
    Printer,
    MinusCircle,
    Minus,
    SignalBars,
    Warning,
};
// Keeps the enum and kOverlayCount in step, so the index arithmetic in listImage always lands on a
// named Sign.
static_assert(static_cast<int>(Sign::Warning) + 1 == kOverlayCount);

const QColor kMicOutline(0x2b, 0x31, 0x38);
const QColor kWhite(255, 255, 255);

// One device pixel, in grid units, for the painter currently drawing.
struct Pen {
    // Grid units per device pixel; for example, a 32 grid drawn at 24 px gives 32 / 24 ≈ 1.33.
    double px;
    // The width is pixels × px, so a pixels value of 1.0 is one device pixel whatever the scale.
    QPen outline(const QColor& c, double pixels = 1.0) const {
        return QPen(c, pixels * px, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
};

using Draw = std::function<void(QPainter&, const Pen&)>;

// Paints into a premultiplied image, which QPainter draws into directly, and converts it to plain
// ARGB32 only once drawing is finished.
QImage render(int size, double grid, const Draw& draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // For example, size 24 on grid 32 scales by 0.75 and px = max(1.33, 0.5) = 1.33, while
        // size 256 gives px = max(0.125, 0.5) = 0.5, so a 1-pixel outline comes out 4 device
        // pixels wide.
        p.scale(size / grid, size / grid);
        // Large renderings (the window icon) keep outlines in proportion instead of hairlines.
        draw(p, Pen{std::max(grid / size, grid / 64.0)});
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Varies only along y, so the same gradient serves any x position.
QLinearGradient vertical(double y0, double y1, const QColor& top, const QColor& bottom) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QLinearGradient diagonal(const QRectF& r, const QColor& light, const QColor& dark) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    return g;
}

// Shading of a metal cylinder seen from the front, lit from the upper left.
QLinearGradient cylinder(double x0, double x1, const QColor& edge, const QColor& shine,
                         const QColor& body, const QColor& shadow) {
    // Stops run from the left edge through a highlight at 28 % and the body at 55 % to the shadow
    // on the right.
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0.0, edge);
    g.setColorAt(0.28, shine);
    g.setColorAt(0.55, body);
    g.setColorAt(1.0, shadow);
    return g;
}

QLinearGradient silver(double x0, double x1) {
    return cylinder(x0, x1, QColor(0x93, 0x9b, 0xa4), QColor(0xfb, 0xfc, 0xfd),
                    QColor(0xd3, 0xd8, 0xde), QColor(0x74, 0x7c, 0x86));
}

QLinearGradient graphite(double x0, double x1) {
    return cylinder(x0, x1, QColor(0x4a, 0x51, 0x59), QColor(0x9c, 0xa4, 0xad),
                    QColor(0x5f, 0x67, 0x70), QColor(0x2a, 0x2f, 0x35));
}

QPainterPath circle(QPointF c, double r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QPainterPath roundRect(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The first point starts the path and each later point adds a straight segment; an empty list
// gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    return path;
}

// A thick line turned into a fillable outline, so it can carry a gradient and an outline.
QPainterPath thick(const QPainterPath& line, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // simplified merges the overlapping pieces of the stroke into one outline, so the later
    // outline stroke follows only the outer edge.
    return stroker.createStroke(line).simplified();
}

// Fills a shape with a dark outline.
void fillOutlined(QPainter& p, const Pen& pen, const QPainterPath& path, const QBrush& fill,
                  const QColor& line, double lineWidth = 1.0) {
    // The fill comes first, so the outline, centred on the edge, lies on top of it.
    p.fillPath(path, fill);
    p.strokePath(path, pen.outline(line, lineWidth));
}

// An overlay sign drawn as a free shape: a white halo first keeps it apart from the
// microphone underneath, then the coloured body and its outline.
void sticker(QPainter& p, const Pen& pen, const QPainterPath& path, const QBrush& fill,
             const QColor& line) {
    // The halo is 3.6 device pixels wide and centred on the edge, so 1.8 px shows outside the
    // shape; the body's fill then covers the inner half.
    p.strokePath(path, pen.outline(QColor(255, 255, 255, 240), 3.6));
    fillOutlined(p, pen, path, fill, line);
}

// Overlay signs sit in the lower-right corner of the 32 grid.
const QPointF kBadgeCentre(24.0, 24.0);
// Centred at 24 with radius 7.3, the badge reaches 31.3 on the 32 grid, just inside the image.
constexpr double kBadgeRadius = 7.3;

// A round coloured badge with a soft top gloss; the symbol goes on top in white.
void badge(QPainter& p, const Pen& pen, const QColor& light, const QColor& dark,
           const QColor& line) {
    const QPainterPath disc = circle(kBadgeCentre, kBadgeRadius);
    // A white disc 1.6 device pixels larger than the badge acts as its halo, because the badge
    // itself is filled rather than stroked.
    p.fillPath(circle(kBadgeCentre, kBadgeRadius + 1.6 * pen.px), QColor(255, 255, 255, 240));
    // The gradient's centre is moved up and to the left, so the light falls from the upper left
    // like the metal gradients.
    QRadialGradient g(kBadgeCentre + QPointF(-2.5, -3.0), kBadgeRadius * 1.6);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    fillOutlined(p, pen, disc, g, line);
    // save and restore limit the clip to the gloss, so drawing after the badge is not clipped to
    // the disc.
    p.save();
    p.setClipPath(disc);
    QPainterPath gloss;
    // The gloss ellipse covers y 17 to 24, the upper half of the disc, and fades downward.
    gloss.addEllipse(QRectF(kBadgeCentre.x() - 5.6, kBadgeCentre.y() - 7.0, 11.2, 7.0));
    p.fillPath(gloss, vertical(kBadgeCentre.y() - 7.0, kBadgeCentre.y(), QColor(255, 255, 255, 110),
                               QColor(255, 255, 255, 10)));
    p.restore();
}

// A white symbol on a badge, with a faint shadow so it stays legible on light colours.
void badgeSymbol(QPainter& p, const Pen& pen, const QPainterPath& symbol) {
    // The shadow is the same symbol moved down by one device pixel.
    p.fillPath(symbol.translated(0.0, pen.px), QColor(0, 0, 0, 55));
    p.fillPath(symbol, kWhite);
}

// Two rounded bars of length 2 × arm are united; for example, arm 4.4 and width 2.6 give an 8.8 ×
// 2.6 bar each way.
QPainterPath plusShape(QPointF c, double arm, double width) {
    const QPainterPath across =
        roundRect(QRectF(c.x() - arm, c.y() - width / 2, 2 * arm, width), width / 4);
    const QPainterPath down =
        roundRect(QRectF(c.x() - width / 2, c.y() - arm, width, 2 * arm), width / 4);
    return across.united(down);
}

// The plus turned 45° about c, so both shapes share one centre and size.
QPainterPath crossShape(QPointF c, double arm, double width) {
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(45);
    t.translate(-c.x(), -c.y());
    return t.map(plusShape(c, arm, width));
}

QPainterPath minusShape(QPointF c, double arm, double width) {
    return roundRect(QRectF(c.x() - arm, c.y() - width / 2, 2 * arm, width), width / 4);
}

QPainterPath tickLine(QPointF a, QPointF b, QPointF c) {
    return polyline({a, b, c});
}

// An upright mark ("!" without its dot): wider at the top, rounded at both ends.
QPainterPath barShape(double x, double top, double bottom, double topWidth, double bottomWidth) {
    QPainterPath path;
    path.moveTo(x - topWidth / 2, top + topWidth / 2);
    path.arcTo(QRectF(x - topWidth / 2, top, topWidth, topWidth), 180, -180);
    path.lineTo(x + bottomWidth / 2, bottom);
    path.arcTo(QRectF(x - bottomWidth / 2, bottom - bottomWidth / 2, bottomWidth, bottomWidth), 0,
               -180);
    path.closeSubpath();
    return path;
}

QPainterPath exclamation(QPointF c, double height, double width) {
    const double top = c.y() - height / 2;
    // The bar takes the top 62 % of the height and the dot sits at the bottom; WindingFill keeps
    // any overlap filled instead of cancelling out.
    QPainterPath path = barShape(c.x(), top, top + height * 0.62, width, width * 0.7);
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(c.x(), top + height - width * 0.55), width * 0.6, width * 0.6);
    return path;
}

// Beamed pair of eighth notes; the heads sit at the bottom of the given box.
QPainterPath musicNote(const QRectF& box) {
    const double w = box.width();
    const double h = box.height();
    const double headRx = w * 0.2;
    const double headRy = h * 0.12;
    const QPointF head1(box.left() + headRx + w * 0.02, box.bottom() - headRy - h * 0.02);
    const QPointF head2(box.right() - headRx - w * 0.02, box.bottom() - headRy - h * 0.1);
    const double stem = w * 0.12;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (QPointF head : {head1, head2}) {
        QPainterPath e;
        e.addEllipse(QPointF(0, 0), headRx, headRy);
        QTransform t;
        t.translate(head.x(), head.y());
        // Each head is a tilted ellipse, drawn about the origin and then moved to its centre.
        t.rotate(-22);
        path.addPath(t.map(e));
    }
    const double x1 = head1.x() + headRx * 0.82;
    const double x2 = head2.x() + headRx * 0.82;
    const double beamTop1 = box.top() + h * 0.12;
    const double beamTop2 = box.top();
    const double beam = h * 0.2;
    // Each stem stops 0.2 × headRy above its head's centre, so it overlaps the head and the united
    // path has no gap.
    path.addRect(QRectF(x1 - stem, beamTop1, stem, head1.y() - beamTop1 - headRy * 0.2));
    path.addRect(QRectF(x2 - stem, beamTop2, stem, head2.y() - beamTop2 - headRy * 0.2));
    QPainterPath beamPath;
    beamPath.moveTo(x1 - stem, beamTop1);
    beamPath.lineTo(x2, beamTop2);
    beamPath.lineTo(x2, beamTop2 + beam);
    beamPath.lineTo(x1 - stem, beamTop1 + beam);
    beamPath.closeSubpath();
    path.addPath(beamPath);
    // simplified merges heads, stems and beam into one outline, so callers can stroke it without
    // inner seams.
    return path.simplified();
}

// ---- microphones ----

// Studio microphone: a capsule held in a U-shaped yoke on a stem and a round foot.
void drawStandMic(QPainter& p, const Pen& pen) {
    // The microphone is centred at x 12 on the 32 grid, so the lower-right corner stays open for
    // an overlay sign.
    const double cx = 12.0;
    // Foot and stem first: the yoke and the capsule overlap them.
    const QRectF foot(cx - 7.0, 27.0, 14.0, 3.6);
    fillOutlined(p, pen, roundRect(foot, 1.8), graphite(foot.left(), foot.right()), kMicOutline);
    const QRectF stem(cx - 1.2, 21.0, 2.4, 6.4);
    fillOutlined(p, pen, roundRect(stem, 0.0), silver(stem.left(), stem.right()), kMicOutline);

    // Yoke: a U around the lower half of the capsule.
    QPainterPath u;
    u.moveTo(cx - 7.6, 9.0);
    u.lineTo(cx - 7.6, 13.6);
    // The arc starts at the left side and sweeps 180° through the bottom to the right side, making
    // the bowl of the U; its centre is at y 13.6.
    u.arcTo(QRectF(cx - 7.6, 6.0, 15.2, 15.2), 180, 180);
    u.lineTo(cx + 7.6, 9.0);
    // Widened to 2.2 units by thick, so the yoke can take a gradient and an outline.
    fillOutlined(p, pen, thick(u, 2.2, Qt::RoundCap), graphite(cx - 9, cx + 9), kMicOutline);

    // Capsule: silver body, grille mesh on its upper part, a dark band, then the smooth body.
    const QRectF capsule(cx - 5.0, 1.3, 10.0, 17.6);
    const QPainterPath body = roundRect(capsule, 5.0);
    // The body is filled without an outline; the outline is stroked only after the grille and the
    // band, so it stays on top of both.
    p.fillPath(body, silver(capsule.left(), capsule.right()));
    p.save();
    QPainterPath grille;
    grille.addRect(QRectF(capsule.left(), capsule.top(), capsule.width(), 9.4));
    // The mesh is clipped to the top 9.4 units of the rounded capsule.
    p.setClipPath(body.intersected(grille));
    p.setPen(QPen(QColor(0x30, 0x36, 0x3c, 95), 0.55));
    // d runs from −12 to 14 in steps of 2, giving 14 lines each way; their 10-unit diagonals cross
    // the 10-unit capsule width, forming a diamond mesh.
    for (double d = -12.0; d <= 14.0; d += 2.0) {
        p.drawLine(QPointF(capsule.left() + d, capsule.top()),
                   QPointF(capsule.left() + d + 10.0, capsule.top() + 10.0));
        p.drawLine(QPointF(capsule.right() - d, capsule.top()),
                   QPointF(capsule.right() - d - 10.0, capsule.top() + 10.0));
    }
    p.restore();
    const QRectF band(capsule.left(), capsule.top() + 9.4, capsule.width(), 1.8);
    p.save();
    // The clip keeps the band's ends inside the capsule's rounded outline.
    p.setClipPath(body);
    p.fillRect(band, cylinder(band.left(), band.right(), QColor(0x3a, 0x40, 0x47),
                              QColor(0x8e, 0x96, 0x9f), QColor(0x50, 0x57, 0x5f),
                              QColor(0x25, 0x2a, 0x30)));
    p.restore();
    p.strokePath(body, pen.outline(kMicOutline));

    // Pivots where the yoke holds the capsule.
    for (double x : {cx - 7.6, cx + 7.6}) {
        // Drawn last, so the pivots cover the joint between yoke and capsule at y 11.6.
        fillOutlined(p, pen, circle(QPointF(x, 11.6), 1.5), graphite(x - 1.5, x + 1.5),
                     kMicOutline);
    }
}

// Hand-held microphone: a ball grille on a tapered handle, leaning so the handle points to the
// lower left and the lower-right corner stays free for a sign.
void drawHandMic(QPainter& p, const Pen& pen) {
    p.save();
    // The origin moves to the ball's centre, and a 38° clockwise turn points local +y down and to
    // the left, so the handle drawn along +y leans that way.
    p.translate(18.8, 9.4);
    p.rotate(38.0);

    // Handle, from the collar down to a rounded end.
    QPainterPath handle;
    // In local units the handle is 7.4 wide at y 6 and narrows to 4.8 at y 21, where a
    // half-ellipse rounds its end.
    handle.moveTo(-3.7, 6.0);
    handle.lineTo(3.7, 6.0);
    handle.lineTo(2.4, 21.0);
    // The arc sweeps clockwise from the right side through the bottom, bulging downward.
    handle.arcTo(QRectF(-2.4, 19.8, 4.8, 2.4), 0, -180);
    handle.closeSubpath();
    fillOutlined(p, pen, handle, graphite(-3.7, 3.7), kMicOutline);
    // A silver ring near the end, like a switch or a logo band.
    QPainterPath ring;
    ring.addRect(QRectF(-3.0, 14.0, 6.0, 1.3));
    p.save();
    // Clipping to the handle makes the ring's ends follow the taper.
    p.setClipPath(handle);
    p.fillPath(ring, silver(-3.0, 3.0));
    p.restore();

    // Collar between ball and handle.
    QPainterPath collar;
    // The collar overlaps the handle's top edge, and the ball drawn next overlaps the collar, so
    // each part hides the joint below it.
    collar.moveTo(-4.6, 4.6);
    collar.lineTo(4.6, 4.6);
    collar.lineTo(4.0, 7.6);
    collar.lineTo(-4.0, 7.6);
    collar.closeSubpath();
    fillOutlined(p, pen, collar, silver(-4.6, 4.6), kMicOutline);

    // Ball grille: a bright metal sphere with a mesh that follows its curve.
    const double r = 7.2;
    const QPainterPath ball = circle(QPointF(0, 0), r);
    QRadialGradient shine(QPointF(-2.8, -3.0), r * 1.7);
    shine.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    shine.setColorAt(0.3, QColor(0xe2, 0xe6, 0xea));
    shine.setColorAt(0.7, QColor(0x9d, 0xa5, 0xae));
    shine.setColorAt(1.0, QColor(0x5c, 0x64, 0x6d));
    p.fillPath(ball, shine);
    p.save();
    p.setClipPath(ball);
    p.setPen(QPen(QColor(0x2a, 0x30, 0x36, 120), 0.55));
    p.setBrush(Qt::NoBrush);
    // w = |k| / 2 × r gives 0, r/2 and r, so each k draws one vertical and one horizontal ellipse;
    // at k = 0 they flatten into the centre lines, and at ±2 they become the rim.
    for (double k = -2.0; k <= 2.0; k += 1.0) {
        // Meridians and parallels: ellipses squeezed towards the rim.
        const double w = std::abs(k) / 2.0 * r;
        p.drawEllipse(QRectF(-w, -r, 2 * w, 2 * r));
        p.drawEllipse(QRectF(-r, -w, 2 * r, 2 * w));
    }
    p.restore();
    // The lower rim of the sphere sits a little in shadow.
    p.save();
    p.setClipPath(ball);
    // A circle moved down and to the right by (0.6, 0.8) and clipped to the ball leaves a dark
    // crescent along the lower-right rim.
    p.strokePath(circle(QPointF(0.6, 0.8), r), QPen(QColor(0x20, 0x25, 0x2a, 70), 1.6));
    p.restore();
    p.strokePath(ball, pen.outline(kMicOutline));
    // The outer restore undoes the translate and rotate, so the overlay sign is drawn in plain
    // grid coordinates.
    p.restore();
}

// ---- overlay signs ----

void drawSign(QPainter& p, const Pen& pen, Sign sign) {
    // Each sign is drawn either around the badge centre or at fixed coordinates in the lower-right
    // quarter of the 32 grid.
    const QPointF c = kBadgeCentre;
    const QColor greenLight(0x8b, 0xe0, 0x5a), greenDark(0x1f, 0x8a, 0x2e),
        greenLine(0x12, 0x55, 0x1b);
    const QColor redLight(0xff, 0x8a, 0x7a), redDark(0xc6, 0x1f, 0x1f), redLine(0x73, 0x0e, 0x0e);
    const QColor blueLight(0x7c, 0xc4, 0xff), blueDark(0x14, 0x5e, 0xc0),
        blueLine(0x0b, 0x37, 0x78);
    const QColor orangeLight(0xff, 0xc8, 0x5a), orangeDark(0xe8, 0x6a, 0x00),
        orangeLine(0x84, 0x3c, 0x00);

    // Two styles are used: badge draws a round disc with a white symbol, and sticker draws a free
    // shape with a halo; a few cases draw their own halo disc or silhouette instead.
    switch (sign) {
        case Sign::PlusCircle:
            badge(p, pen, greenLight, greenDark, greenLine);
            badgeSymbol(p, pen, plusShape(c, 4.4, 2.6));
            break;
        case Sign::Plus:
            sticker(p, pen, plusShape(c, 6.4, 4.4),
                    diagonal(QRectF(18, 18, 12, 12), greenLight, greenDark), greenLine);
            break;
        case Sign::Radiation: {
            badge(p, pen, QColor(0xff, 0xef, 0x7a), QColor(0xf0, 0xb0, 0x00),
                  QColor(0x7a, 0x58, 0x00));
            QPainterPath trefoil;
            const double inner = 1.9, outer = 6.0;
            // Three 60° blades, 120° apart, each run along the outer arc and back along the inner
            // arc; the centre dot's radius of 1.2 is smaller than the inner 1.9, which leaves a
            // ring of badge colour.
            for (double a : {30.0, 150.0, 270.0}) {
                QPainterPath blade;
                blade.arcMoveTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), a - 30);
                blade.arcTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), a - 30, 60);
                blade.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), a + 30,
                            -60);
                blade.closeSubpath();
                trefoil.addPath(blade);
            }
            trefoil.addEllipse(c, 1.2, 1.2);
            p.fillPath(trefoil, QColor(0x22, 0x22, 0x22));
            break;
        }
        // The flame is one closed Bézier outline with a base at y 31.4 and its tip at 24.6, 15.8;
        // the paler core is drawn afterwards without an outline.
        case Sign::Flame: {
            QPainterPath flame;
            flame.moveTo(24.0, 31.4);
            flame.cubicTo(19.0, 31.4, 16.8, 27.8, 17.6, 24.4);
            flame.cubicTo(18.3, 21.6, 20.6, 20.6, 20.8, 17.6);
            flame.cubicTo(22.6, 19.0, 22.9, 20.8, 22.6, 22.4);
            flame.cubicTo(24.2, 21.0, 25.4, 18.4, 24.6, 15.8);
            flame.cubicTo(28.6, 18.2, 31.2, 22.2, 30.6, 26.0);
            flame.cubicTo(30.1, 29.4, 27.4, 31.4, 24.0, 31.4);
            flame.closeSubpath();
            sticker(p, pen, flame,
                    vertical(16, 31.4, QColor(0xff, 0x9a, 0x1f), QColor(0xd8, 0x24, 0x0a)),
                    QColor(0x80, 0x16, 0x05));
            QPainterPath core;
            core.moveTo(24.2, 30.4);
            core.cubicTo(21.4, 30.4, 20.6, 28.2, 21.4, 26.6);
            core.cubicTo(22.0, 25.4, 23.4, 24.8, 23.6, 23.0);
            core.cubicTo(25.6, 24.2, 27.8, 26.2, 27.4, 28.0);
            core.cubicTo(27.0, 29.6, 25.8, 30.4, 24.2, 30.4);
            core.closeSubpath();
            p.fillPath(core,
                       vertical(23, 30.4, QColor(0xff, 0xf3, 0x9a), QColor(0xff, 0xc2, 0x2e)));
            break;
        }
        case Sign::Cloud: {
            QPainterPath cloud;
            // WindingFill unites the overlapping circles and the base bar; simplified then merges
            // them, so the halo and the outline follow only the outer edge.
            cloud.setFillRule(Qt::WindingFill);
            cloud.addEllipse(QPointF(20.6, 25.6), 3.6, 3.6);
            cloud.addEllipse(QPointF(25.0, 22.6), 4.8, 4.8);
            cloud.addEllipse(QPointF(28.6, 26.4), 3.2, 3.2);
            cloud.addRoundedRect(QRectF(17.0, 25.0, 14.8, 4.8), 2.4, 2.4);
            sticker(p, pen, cloud.simplified(),
                    vertical(17.8, 29.8, QColor(0xff, 0xff, 0xff), QColor(0xb9, 0xd9, 0xf7)),
                    QColor(0x2f, 0x6f, 0xb8));
            break;
        }
        case Sign::Pause: {
            QPainterPath bars;
            bars.addRoundedRect(QRectF(18.4, 17.4, 4.4, 13.2), 1.0, 1.0);
            bars.addRoundedRect(QRectF(25.2, 17.4, 4.4, 13.2), 1.0, 1.0);
            sticker(p, pen, bars, vertical(17.4, 30.6, orangeLight, orangeDark), orangeLine);
            break;
        }
        case Sign::Play: {
            QPainterPath tri = polyline({{18.4, 17.2}, {30.0, 24.0}, {18.4, 30.8}});
            tri.closeSubpath();
            // Rounded corners come from stroking the triangle with its own colour first.
            const QPainterPath rounded = thick(tri, 1.4).united(tri);
            sticker(p, pen, rounded, diagonal(QRectF(18, 17, 12, 14), blueLight, blueDark),
                    blueLine);
            break;
        }
        case Sign::Record: {
            const QPainterPath dot = circle(c, 6.6);
            // The record dot draws its own halo disc like badge does, but with no gloss, so the
            // highlight spot below stands alone.
            p.fillPath(circle(c, 6.6 + 1.6 * pen.px), QColor(255, 255, 255, 240));
            QRadialGradient g(c + QPointF(-2.2, -2.6), 9.0);
            g.setColorAt(0.0, QColor(0xff, 0x9e, 0x90));
            g.setColorAt(0.35, QColor(0xf2, 0x2b, 0x22));
            g.setColorAt(1.0, QColor(0x9e, 0x08, 0x08));
            fillOutlined(p, pen, dot, g, QColor(0x6a, 0x05, 0x05));
            p.fillPath(circle(c + QPointF(-2.2, -2.4), 1.6), QColor(255, 255, 255, 150));
            break;
        }
        case Sign::Stop: {
            const QRectF sq(17.6, 17.6, 12.8, 12.8);
            sticker(p, pen, roundRect(sq, 2.0),
                    diagonal(sq, QColor(0x8f, 0xa4, 0xb0), QColor(0x2f, 0x3d, 0x45)),
                    QColor(0x17, 0x20, 0x25));
            break;
        }
        case Sign::Clock: {
            badge(p, pen, QColor(0x6f, 0xb6, 0xff), QColor(0x17, 0x5c, 0xb8), blueLine);
            QRadialGradient face(c + QPointF(-1.5, -1.5), 7.0);
            face.setColorAt(0, kWhite);
            face.setColorAt(1, QColor(0xdd, 0xe6, 0xef));
            p.fillPath(circle(c, 5.6), face);
            p.setPen(pen.outline(QColor(0x37, 0x47, 0x4f), 1.0));
            // Four ticks at 0°, 90°, 180° and 270° run from radius 4.6 to 5.3 on a face of radius
            // 5.6.
            for (int i = 0; i < 4; ++i) {
                const double a = i * std::numbers::pi / 2;
                p.drawLine(c + QPointF(4.6 * std::cos(a), 4.6 * std::sin(a)),
                           c + QPointF(5.3 * std::cos(a), 5.3 * std::sin(a)));
            }
            p.setPen(QPen(QColor(0x26, 0x32, 0x38), 1.3, Qt::SolidLine, Qt::RoundCap));
            // The long hand points straight up 4 units; the short hand points to the lower right.
            p.drawLine(c, c + QPointF(0, -4.0));
            p.drawLine(c, c + QPointF(3.0, 1.2));
            p.fillPath(circle(c, 0.9), QColor(0xd3, 0x2f, 0x2f));
            break;
        }
        case Sign::CrossCircle:
            badge(p, pen, redLight, redDark, redLine);
            badgeSymbol(p, pen, crossShape(c, 4.2, 2.5));
            break;
        case Sign::Cross:
            sticker(p, pen, crossShape(c, 7.6, 4.2),
                    diagonal(QRectF(18, 18, 12, 12), redLight, redDark), redLine);
            break;
        case Sign::ExclamationCircle:
            badge(p, pen, orangeLight, orangeDark, orangeLine);
            badgeSymbol(p, pen, exclamation(c, 10.6, 2.6));
            break;
        case Sign::Information: {
            badge(p, pen, blueLight, blueDark, blueLine);
            QPainterPath i;
            i.setFillRule(Qt::WindingFill);
            i.addEllipse(QPointF(c.x(), c.y() - 4.0), 1.45, 1.45);
            i.addRoundedRect(QRectF(c.x() - 1.25, c.y() - 1.4, 2.5, 6.8), 0.6, 0.6);
            i.addRoundedRect(QRectF(c.x() - 2.4, c.y() - 1.4, 2.4, 1.3), 0.4, 0.4);
            i.addRoundedRect(QRectF(c.x() - 2.4, c.y() + 4.3, 4.8, 1.2), 0.4, 0.4);
            badgeSymbol(p, pen, i.simplified());
            break;
        }
        case Sign::FilmReel: {
            QPainterPath reel = circle(c, 7.2);
            QPainterPath holes;
            for (int k = 0; k < 5; ++k) {
                // The five holes start at the top (−π/2) and are spaced 72° apart, 3.9 units from
                // the centre.
                const double a = -std::numbers::pi / 2 + k * 2 * std::numbers::pi / 5;
                holes.addEllipse(c + QPointF(3.9 * std::cos(a), 3.9 * std::sin(a)), 1.75, 1.75);
            }
            holes.addEllipse(c, 0.9, 0.9);
            p.fillPath(circle(c, 7.2 + 1.6 * pen.px), QColor(255, 255, 255, 240));
            QRadialGradient g(c + QPointF(-2.5, -2.5), 11.0);
            g.setColorAt(0, QColor(0x9a, 0xae, 0xba));
            g.setColorAt(1, QColor(0x2c, 0x3a, 0x42));
            // The holes are cut out of the disc, so its outline also rings each hole; they are
            // then filled with a pale colour at alpha 200.
            const QPainterPath disc = reel.subtracted(holes);
            fillOutlined(p, pen, disc, g, QColor(0x14, 0x1c, 0x21));
            p.fillPath(holes, QColor(0xe8, 0xee, 0xf2, 200));
            break;
        }
        case Sign::FilmStrip: {
            const QRectF strip(16.4, 18.6, 15.2, 11.4);
            QPainterPath body = roundRect(strip, 1.2);
            QPainterPath cut;
            // The sprocket holes step 2.7 units from 17.9 while x < 30.6, giving 17.9, 20.6, 23.3,
            // 26.0 and 28.7: five per edge.
            for (double x = 17.9; x < strip.right() - 1.0; x += 2.7) {
                cut.addRect(QRectF(x, strip.top() + 1.0, 1.4, 1.4));
                cut.addRect(QRectF(x, strip.bottom() - 2.4, 1.4, 1.4));
            }
            sticker(p, pen, body.subtracted(cut), QColor(0x26, 0x30, 0x36),
                    QColor(0x10, 0x15, 0x18));
            // Two picture frames sit between the rows of sprocket holes.
            for (double x : {18.0, 24.4}) {
                const QRectF frame(x, strip.top() + 3.4, 5.6, 4.6);
                p.fillRect(frame,
                           diagonal(frame, QColor(0xa8, 0xdc, 0xff), QColor(0x3d, 0x8e, 0xd6)));
            }
            break;
        }
        case Sign::MusicNote:
            sticker(p, pen, musicNote(QRectF(17.2, 16.6, 13.8, 14.6)),
                    diagonal(QRectF(17, 17, 14, 14), QColor(0xa4, 0x8c, 0xf2),
                             QColor(0x4a, 0x27, 0xa8)),
                    QColor(0x2a, 0x12, 0x6a));
            break;
        case Sign::Sun: {
            QPainterPath rays;
            // Eight triangular rays, 45° apart, each with a base 2.6 wide at radius 5 and its tip
            // at radius 7.9.
            for (int k = 0; k < 8; ++k) {
                const double a = k * std::numbers::pi / 4;
                const QPointF dir(std::cos(a), std::sin(a));
                const QPointF side(-dir.y(), dir.x());
                QPainterPath ray;
                ray.moveTo(c + dir * 5.0 + side * 1.3);
                ray.lineTo(c + dir * 7.9);
                ray.lineTo(c + dir * 5.0 - side * 1.3);
                ray.closeSubpath();
                rays.addPath(ray);
            }
            // One halo is drawn around the union of rays and disc, so it does not run between
            // them.
            QPainterPath all = rays.united(circle(c, 4.4));
            p.strokePath(all, pen.outline(QColor(255, 255, 255, 240), 3.6));
            fillOutlined(p, pen, rays, QColor(0xff, 0xa6, 0x00), QColor(0x9a, 0x52, 0x00));
            QRadialGradient g(c + QPointF(-1.4, -1.4), 5.6);
            g.setColorAt(0, QColor(0xff, 0xf7, 0x9a));
            g.setColorAt(1, QColor(0xff, 0xb3, 0x00));
            fillOutlined(p, pen, circle(c, 4.4), g, QColor(0x9a, 0x52, 0x00));
            break;
        }
        case Sign::TickCircle:
            badge(p, pen, greenLight, greenDark, greenLine);
            // The tick is a three-point line widened to 2.5 units so it can be filled like the
            // other badge symbols.
            badgeSymbol(p, pen, thick(tickLine({20.4, 24.2}, {23.0, 26.9}, {27.8, 20.8}), 2.5));
            break;
        case Sign::Tick:
            sticker(p, pen, thick(tickLine({17.8, 23.6}, {22.4, 28.4}, {29.6, 18.8}), 4.3),
                    diagonal(QRectF(18, 18, 12, 12), greenLight, greenDark), greenLine);
            break;
        // The united silhouette is used only for the halo; the parts are then painted back to
        // front: incoming sheet, body, paper slot, outgoing sheet, two printed lines and a green
        // lamp.
        case Sign::Printer: {
            const QColor line(0x2f, 0x3b, 0x42);
            const QRectF sheetIn(19.6, 16.4, 8.8, 6.0);
            const QRectF bodyRect(16.4, 21.2, 15.2, 7.4);
            const QRectF sheetOut(19.6, 25.6, 8.8, 5.8);
            QPainterPath silhouette = roundRect(bodyRect, 1.6);
            silhouette.setFillRule(Qt::WindingFill);
            silhouette.addRect(sheetIn);
            silhouette.addRect(sheetOut);
            p.strokePath(silhouette.simplified(), pen.outline(QColor(255, 255, 255, 240), 3.6));
            fillOutlined(p, pen, roundRect(sheetIn, 0.3), kWhite, line);
            fillOutlined(p, pen, roundRect(bodyRect, 1.6),
                         vertical(bodyRect.top(), bodyRect.bottom(), QColor(0xf1, 0xf4, 0xf6),
                                  QColor(0x86, 0x96, 0xa0)),
                         line);
            p.fillRect(QRectF(18.6, 25.0, 10.8, 1.0), QColor(0x2f, 0x3b, 0x42));
            fillOutlined(p, pen, roundRect(sheetOut, 0.3), kWhite, line);
            p.fillRect(QRectF(21.0, 27.6, 6.0, 0.7), QColor(0x90, 0xa4, 0xae));
            p.fillRect(QRectF(21.0, 29.2, 4.4, 0.7), QColor(0x90, 0xa4, 0xae));
            p.fillPath(circle(QPointF(29.4, 23.2), 0.8), QColor(0x2e, 0xc4, 0x40));
            break;
        }
        case Sign::MinusCircle:
            badge(p, pen, redLight, redDark, redLine);
            badgeSymbol(p, pen, minusShape(c, 4.4, 2.6));
            break;
        case Sign::Minus:
            sticker(p, pen, minusShape(c, 7.0, 4.4), vertical(21.8, 26.2, redLight, redDark),
                    redLine);
            break;
        case Sign::SignalBars: {
            QPainterPath bars;
            // The bars are 3.8 units apart, starting at x 16.8, share a bottom at y 31 and grow in
            // height from 4 to 13.4.
            const std::array<double, 4> heights{4.0, 7.0, 10.0, 13.4};
            for (int k = 0; k < 4; ++k) {
                bars.addRoundedRect(QRectF(16.8 + k * 3.8, 31.0 - heights[k], 2.9, heights[k]), 0.6,
                                    0.6);
            }
            sticker(p, pen, bars, vertical(17.6, 31.0, greenLight, greenDark), greenLine);
            break;
        }
        case Sign::Warning: {
            QPainterPath tri = polyline({{24.0, 16.6}, {31.0, 30.2}, {17.0, 30.2}});
            tri.closeSubpath();
            // The same corner rounding as Play: the triangle is united with its own 1.6-wide
            // stroke.
            const QPainterPath rounded = thick(tri, 1.6).united(tri);
            sticker(p, pen, rounded,
                    vertical(16.6, 30.6, QColor(0xff, 0xe0, 0x5c), QColor(0xf5, 0x8a, 0x00)),
                    orangeLine);
            // The exclamation mark is dark instead of white, because it sits on a yellow body.
            p.fillPath(exclamation(QPointF(24.0, 25.3), 8.4, 2.1), QColor(0x21, 0x21, 0x21));
            break;
        }
    }
}

// ---- folder, coin, dots (24 and 32 grids) ----

void drawFolder(QPainter& p, const Pen& pen) {
    // The folder is drawn on the 24 grid, back to front: the back with its tab, a sheet of paper,
    // the slanted front, and a red note.
    const QColor line(0x8a, 0x5c, 0x00);
    QPainterPath back;
    back.moveTo(1.5, 19.8);
    back.lineTo(1.5, 4.6);
    back.quadTo(1.5, 3.6, 2.5, 3.6);
    back.lineTo(8.0, 3.6);
    back.lineTo(9.8, 5.8);
    back.lineTo(21.3, 5.8);
    back.quadTo(22.3, 5.8, 22.3, 6.8);
    back.lineTo(22.3, 19.8);
    back.closeSubpath();
    fillOutlined(p, pen, back,
                 vertical(3.6, 20, QColor(0xf6, 0xc4, 0x3c), QColor(0xd9, 0x95, 0x00)), line);
    // A sheet of paper peeking out of the folder.
    fillOutlined(p, pen, roundRect(QRectF(3.6, 7.0, 16.6, 8.0), 0.4), kWhite,
                 QColor(0xa0, 0xa8, 0xb0));
    QPainterPath front;
    front.moveTo(1.0, 20.6);
    front.lineTo(3.4, 10.0);
    front.lineTo(23.3, 10.0);
    front.lineTo(21.2, 20.6);
    front.closeSubpath();
    fillOutlined(p, pen, front,
                 vertical(10, 20.6, QColor(0xff, 0xe7, 0x8c), QColor(0xf2, 0xb2, 0x00)), line);
    // Red music note on the front.
    const QPainterPath note = musicNote(QRectF(6.8, 8.4, 11.0, 11.0));
    fillOutlined(p, pen, note, vertical(9, 20, QColor(0xff, 0x4a, 0x3a), QColor(0xcc, 0x10, 0x10)),
                 QColor(0x6a, 0x04, 0x04));
}

// For an 8 × 12.4 box: stem 2.88, bowl height 7.94, outer radius r 3.97, ring thickness t 2.30 and
// inner radius ir 1.66.
QPainterPath letterP(const QRectF& box) {
    const double stem = box.width() * 0.36;
    const double bowlHeight = box.height() * 0.64;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRect(QRectF(box.left(), box.top(), stem, box.height()));
    const double r = bowlHeight / 2;
    QPainterPath outer;
    outer.moveTo(box.left(), box.top());
    outer.lineTo(box.right() - r, box.top());
    outer.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -180);
    outer.lineTo(box.left(), box.top() + bowlHeight);
    outer.closeSubpath();
    const double t = stem * 0.8;
    const double ir = r - t;
    QPainterPath inner;
    inner.moveTo(box.left() + stem - 0.1, box.top() + t);
    inner.lineTo(box.right() - r, box.top() + t);
    inner.arcTo(QRectF(box.right() - r - ir, box.top() + t, 2 * ir, 2 * ir), 90, -180);
    inner.lineTo(box.left() + stem - 0.1, box.top() + bowlHeight - t);
    inner.closeSubpath();
    // The stem and the outer bowl are united, and the inner counter is then cut out to leave the
    // P's hole.
    return path.united(outer).subtracted(inner);
}

void drawCoin(QPainter& p, const Pen& pen) {
    const QPointF c(12.0, 12.0);
    QRadialGradient g(c + QPointF(-3.5, -4.0), 15.0);
    g.setColorAt(0, QColor(0x8c, 0xcb, 0xff));
    g.setColorAt(0.45, QColor(0x22, 0x7b, 0xd8));
    g.setColorAt(1, QColor(0x0b, 0x3a, 0x8a));
    fillOutlined(p, pen, circle(c, 10.8), g, QColor(0x08, 0x2a, 0x66));
    // A faint inner ring at radius 9, inside the coin's 10.8 edge, suggests a raised rim.
    p.strokePath(circle(c, 9.0), pen.outline(QColor(255, 255, 255, 110), 1.0));
    const QPainterPath letter = letterP(QRectF(8.2, 5.8, 8.0, 12.4));
    // A dark copy moved (0.5, 0.6) down and to the right is the letter's shadow.
    p.fillPath(letter.translated(0.5, 0.6), QColor(0x05, 0x20, 0x50, 140));
    p.fillPath(letter, kWhite);
}

void drawDots(QPainter& p, const Pen& pen) {
    // Three dots of radius 3.6 at x 7, 16 and 25 on the middle line of the 32 grid.
    for (double x : {7.0, 16.0, 25.0}) {
        const QPointF c(x, 16.0);
        QRadialGradient g(c + QPointF(-1.2, -1.4), 4.6);
        g.setColorAt(0, QColor(0xe6, 0xf6, 0xff));
        g.setColorAt(0.5, QColor(0x7f, 0xcb, 0xff));
        g.setColorAt(1, QColor(0x3a, 0xa2, 0xe8));
        fillOutlined(p, pen, circle(c, 3.6), g, QColor(0x2a, 0x86, 0xcc));
    }
}

// ---- lists ----

QImage listImage(int index, int size) {
    // The folder is drawn on the 24 grid at whatever size is asked for.
    if (index == kFolderIndex) return render(size, 24.0, drawFolder);
    const bool hand = index == 0 || index >= kFirstHandOverlay;
    int sign = -1;
    if (index >= kFirstHandOverlay)
        sign = index - kFirstHandOverlay;
    else if (index >= kFirstStandOverlay)
        sign = index - kFirstStandOverlay;
    // render runs the lambda before it returns, while the captured hand and sign still exist.
    return render(size, 32.0, [&](QPainter& p, const Pen& pen) {
        if (hand)
            drawHandMic(p, pen);
        else
            drawStandMic(p, pen);
        if (sign >= 0) drawSign(p, pen, static_cast<Sign>(sign));
    });
}

// Each picture is drawn the first time it is asked for: the window shows a dozen of the hundred
// at start, and drawing them all took a fifth of the start-up.
QPixmap lazyAt(QList<QPixmap>& list, int index, int size) {
    // QPixmap needs a running QGuiApplication and belongs to the GUI thread.
    Q_ASSERT_X(qGuiApp != nullptr, "icons", "a QGuiApplication must exist");
    Q_ASSERT_X(QThread::currentThread() == qGuiApp->thread(), "icons", "GUI thread only");
    // Out-of-range indexes return a null pixmap and touch no cache entry.
    if (index < 0 || index >= list.size()) return QPixmap();
    // A null entry marks a picture not yet drawn; it is drawn once and kept for later calls.
    if (list.at(index).isNull()) list[index] = QPixmap::fromImage(listImage(index, size));
    return list.at(index);
}

QList<QPixmap>& cache32() {
    // Created on the first call with kImageCount32 null entries, and kept for the rest of the
    // program.
    static QList<QPixmap> list(kImageCount32);
    return list;
}

QList<QPixmap>& cache24() {
    static QList<QPixmap> list(kImageCount24);
    return list;
}

const QList<QPixmap>& complete(QList<QPixmap>& list, int size) {
    // Draws every entry still missing and returns the cache itself, so later calls cost only the
    // loop.
    for (int i = 0; i < list.size(); ++i) lazyAt(list, i, size);
    return list;
}

}  // namespace

const QList<QPixmap>& imageList32() {
    return complete(cache32(), 32);
}

const QList<QPixmap>& imageList24() {
    return complete(cache24(), 24);
}

QPixmap image32(int index) {
    return lazyAt(cache32(), index, 32);
}

QPixmap image24(int index) {
    return lazyAt(cache24(), index, 24);
}

// The next three glyphs are drawn again on each call; they are not cached.
QPixmap moreGlyph() {
    return QPixmap::fromImage(render(32, 32.0, drawDots));
}

QPixmap folderGlyph() {
    return QPixmap::fromImage(render(24, 24.0, drawFolder));
}

QPixmap donateGlyph() {
    return QPixmap::fromImage(render(24, 24.0, drawCoin));
}

// Draws on the caller's painter instead of an image; save and restore return the caller's
// transform and render hints afterwards.
void paintAppIcon(QPainter& painter, int size) {
    constexpr double grid = 32.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / grid, size / grid);
    // Uses the same px rule as render, so outlines match the cached pictures at the same size.
    drawStandMic(painter, Pen{std::max(grid / size, grid / 64.0)});
    painter.restore();
}

namespace {

// The window icon, drawn at a size when that size is first asked for: most platforms ask for one
// or two of them, or none.
class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Goes through pixmap, so painting also reuses the cached drawing for that size.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Non-square requests use the shorter side; the floor of 1 keeps render from getting 0,
        // which would make grid / size infinite.
        const int side = std::max(1, std::min(size.width(), size.height()));
        // operator[] inserts a null pixmap the first time a side is seen, and null means not yet
        // drawn; mode and state are ignored, so every mode gets the same picture.
        QPixmap& drawn = m_drawn[side];
        if (drawn.isNull()) drawn = QPixmap::fromImage(render(side, 32.0, drawStandMic));
        return drawn;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        // These are the advertised sizes only; pixmap draws any side that is asked for.
        for (int side : {16, 24, 32, 48, 64, 128, 256}) sizes.append(QSize(side, side));
        return sizes;
    }
    // The copy includes m_drawn, so a clone starts with every size already drawn.
    QIconEngine* clone() const override { return new AppIconEngine(*this); }

private:
    // Drawn pictures keyed by side length in pixels.
    std::map<int, QPixmap> m_drawn;
};

}  // namespace

QIcon appIcon() {
    // QIcon takes ownership of the engine and deletes it with the icon.
    return QIcon(new AppIconEngine);
}

}  // namespace icons
