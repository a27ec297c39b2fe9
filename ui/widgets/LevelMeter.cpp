/*
 * Converts each channel's linear peak to dB and keeps, per channel, the current level, a held peak
 * with the time it was set, and the time of the last clip. setLevels() turns the meter on and
 * feeds both channels through updateChannel(); reset() turns it off. Both reduce the state to the
 * pixels a paint would draw, repaint only when those differ, then tell screen readers the louder
 * channel.
 */
#include "LevelMeter.h"

#include "Accessibility.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>
#include <cmath>

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    m_elapsed.start();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    a11y::installInterfaces();
}

int LevelMeter::loudestDb() const {
    const double loud = std::max(m_level[0], m_level[1]);
    // Silence is reported as the floor, not as the -200 that toDb() gives, so a screen reader
    // reads -60 rather than -200.
    return loud < kFloorDb ? int(kFloorDb) : int(std::lround(loud));
}

void LevelMeter::tellValue() {
    // The louder channel in whole dB, as a screen reader reads the meter; told only when it
    // changes and only when something listens.
    const int shown = loudestDb();
    if (shown == m_toldDb || !QAccessible::isActive()) return;
    m_toldDb = shown;
    QAccessibleValueChangeEvent event(this, double(shown));
    QAccessible::updateAccessibility(&event);
}

double LevelMeter::toDb(float linear) {
    // Zero or a negative input gives -200, far below kFloorDb, so that channel draws no bar; 0.5
    // gives about -6.02.
    return linear > 0.0f ? 20.0 * std::log10(double(linear)) : -200.0;
}

void LevelMeter::setColor(const QColor& color) {
    m_color = color;
    update();
}

bool LevelMeter::clipLit(int channel) const {
    const qint64 at = m_clipAt.at(std::size_t(channel));
    // The mark is lit only while the meter is on, a clip has been seen (-1 means none) and less
    // than kClipHoldMs has passed since it.
    return m_active && at >= 0 && now() - at < kClipHoldMs;
}

void LevelMeter::updateChannel(std::size_t c, double db, qint64 t) {
    m_level[c] = db;
    if (db >= m_held[c]) {
        m_held[c] = db;
        m_heldAt[c] = t;
    } else if (t - m_heldAt[c] > kPeakHoldMs) {
        // The held peak falls steadily once its hold has passed, never below the level itself.
        const double fallen = m_held[c] - kPeakFallDbPerSecond * double(t - m_lastUpdate) / 1000.0;
        m_held[c] = std::max(db, fallen);
    }
    if (db > kClipDb) m_clipAt[c] = t;
}

int LevelMeter::barWidth() const {
    return width() - 8;  // the clip box and the gap before it
}

int LevelMeter::toPixels(double db) const {
    // Maps kFloorDb..0 dB linearly onto the bar: with a 108-pixel widget the bar is 100 wide, so
    // -30 dB gives f = 0.5 and 50 pixels; anything below the floor gives 0.
    const double f = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
    return int(std::lround(f * barWidth()));
}

LevelMeter::Drawn LevelMeter::drawn() const {
    Drawn d;
    d.active = m_active;
    // Left inactive, the -1 defaults stay, so this state never equals any active one.
    if (!m_active) return d;
    for (std::size_t c = 0; c < 2; ++c) {
        d.level[c] = toPixels(m_level[c]);
        d.held[c] = toPixels(m_held[c]);
        d.clip[c] = clipLit(int(c));
    }
    return d;
}

void LevelMeter::repaintIfChanged() {
    const Drawn now = drawn();
    if (now == m_drawn) return;
    m_drawn = now;
    update();
}

void LevelMeter::setLevels(float left, float right) {
    const qint64 t = now();
    if (!m_active) {
        m_active = true;
        // Starting the held peak below the floor makes the first audible level become the held
        // peak; equal timestamps make the first fall zero.
        m_held = {kFloorDb - 1, kFloorDb - 1};
        m_clipAt = {-1, -1};
        m_lastUpdate = t;
    }
    updateChannel(0, toDb(left), t);
    updateChannel(1, toDb(right), t);
    m_lastUpdate = t;
    repaintIfChanged();
    tellValue();
}

void LevelMeter::reset() {
    m_active = false;
    m_level = {kFloorDb - 1, kFloorDb - 1};
    m_held = {kFloorDb - 1, kFloorDb - 1};
    m_clipAt = {-1, -1};
    repaintIfChanged();
    tellValue();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int clipWidth = 6;
    const int gap = 2;
    // Two bars share the height minus the gap, at least 3 pixels each: a 20-pixel widget gives
    // bars of 9.
    const int barHeight = std::max(3, (height() - gap) / 2);
    const int barWidth = this->barWidth();
    const auto x = [&](double db) { return toPixels(db); };
    for (int c = 0; c < 2; ++c) {
        const QRect bar(0, c * (barHeight + gap), barWidth, barHeight);
        p.fillRect(bar, palette().color(QPalette::Base).darker(110));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(bar.adjusted(0, 0, -1, -1));
        const QRect clipBox(barWidth + gap, bar.top(), clipWidth, barHeight);
        // The clip box sits right of the bar; its width plus the gap is the 8 pixels barWidth()
        // leaves.
        p.fillRect(clipBox, clipLit(c) ? QColor(0xD0, 0x20, 0x20) : palette().color(QPalette::Mid));
        if (!m_active) continue;
        const int filled = x(m_level[std::size_t(c)]);
        if (filled > 0) p.fillRect(QRect(bar.left(), bar.top(), filled, bar.height()), m_color);
        const int held = x(m_held[std::size_t(c)]);
        // The held peak is a 2-pixel mark ending at its pixel position, darker than the bar.
        if (held > 0)
            p.fillRect(QRect(bar.left() + held - 2, bar.top(), 2, bar.height()),
                       m_color.darker(160));
    }
}
