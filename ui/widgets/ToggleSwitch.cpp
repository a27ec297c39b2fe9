/*
 * Draws a checkable button as a rounded track with a round knob, followed by its text. The track,
 * knob and focus ring are placed from the two track constants, and the caption starts 8 pixels
 * past the track.
 */
#include "ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 18;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const {
    // Wide enough for the track, the 8-pixel gap and the text; tall enough for the track plus a
    // pixel above and below, or for a line of text.
    return {kTrackWidth + 8 + fontMetrics().horizontalAdvance(text()),
            qMax(kTrackHeight + 2, fontMetrics().height())};
}

void ToggleSwitch::setAccentColor(const QColor& color) {
    m_accent = color;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const bool on = isChecked();
    p.setPen(QPen(on ? m_accent : palette().color(QPalette::Mid), 1.2));
    p.setBrush(on ? m_accent : palette().color(QPalette::Base));
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 6;
    // The 12-pixel knob sits 3 pixels in from whichever end matches the state: the track runs from
    // x = 1 to 41, so on puts it at 26 and off at 4.
    const qreal x = on ? track.right() - knob - 3 : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : palette().color(QPalette::Dark));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(kTrackWidth + 8, 0, width() - kTrackWidth - 8, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The focus ring is drawn one pixel outside the track, with the same rounding.
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), kTrackHeight / 2.0, kTrackHeight / 2.0);
    }
}
