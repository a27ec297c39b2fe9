/*
 * Paints the whole strip in the colour accentTextColor() gives for the current accent, with the
 * caption centred on it in white.
 */
#include "RibbonStrip.h"

#include <QPainter>

RibbonStrip::RibbonStrip(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RibbonStrip::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void RibbonStrip::setColorSchemeAccent(RibbonAccent accent) {
    // Returning early keeps accentChanged to real changes only.
    if (accent == m_accent) return;
    m_accent = accent;
    update();
    emit accentChanged(accent);
}

void RibbonStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), accentTextColor(m_accent));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_caption);
}
