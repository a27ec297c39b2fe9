/*
 * Draws the tray icon for each state and keeps the tooltip and the Pause/Resume caption in step
 * with the take. The constructor builds the menu, whose actions emit the matching *Wanted signals.
 * A plain click on the icon (Trigger) emits showWanted. The constructor ends with setState(Idle,
 * 0), so an icon exists from the start. setState then redraws the icon only when the state
 * changes, and rewrites the text on every change of state or seconds.
 */
#include "RecorderTray.h"

#include "RecordDetails.h"
#include "icons/Icons.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

// The program's icon with a sign in its lower right corner, drawn at each size a tray asks for
// so the sign stays sharp.
QPixmap drawState(RecorderTray::State state, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    icons::paintAppIcon(p, size);
    // The sign is a half-size square set in from the lower right corner by 2% of the size. For
    // size 32: d = 16, and the square is (15.36, 15.36, 16, 16).
    const qreal d = size * 0.5;
    const QRectF mark(size - d - size * 0.02, size - d - size * 0.02, d, d);
    switch (state) {
        case RecorderTray::State::Recording:
            // The red dot of a running recorder, ringed in white to stand out on dark panels.
            p.setPen(QPen(Qt::white, std::max(1.0, size / 16.0)));
            p.setBrush(QColor(0xD9, 0x1E, 0x1E));
            p.drawEllipse(mark);
            break;
        case RecorderTray::State::Paused: {
            p.setPen(QPen(Qt::white, std::max(1.0, size / 16.0)));
            p.setBrush(QColor(0xE0, 0x8A, 0x00));
            p.drawEllipse(mark);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // Two bars, each 0.16 d wide and 0.46 d high, are separated by one bar's width.
            // Together they span 3 bar widths, centred on the dot.
            const qreal bw = d * 0.16, bh = d * 0.46;
            const qreal top = mark.center().y() - bh / 2;
            p.drawRect(QRectF(mark.center().x() - bw * 1.5, top, bw, bh));
            p.drawRect(QRectF(mark.center().x() + bw * 0.5, top, bw, bh));
            break;
        }
        // Idle and Saving show the plain program icon without a sign.
        case RecorderTray::State::Idle:
        case RecorderTray::State::Saving:
            break;
    }
    return pixmap;
}

}  // namespace

RecorderTray::RecorderTray(QObject* parent)
    : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_menu(new QMenu) {
    m_start = m_menu->addAction(tr("Start"), this, &RecorderTray::startWanted);
    m_pause = m_menu->addAction(tr("Pause"), this, &RecorderTray::pauseWanted);
    m_stop = m_menu->addAction(tr("Stop"), this, &RecorderTray::stopWanted);
    m_menu->addSeparator();
    m_show = m_menu->addAction(tr("Show window"), this, &RecorderTray::showWanted);
    m_quit = m_menu->addAction(tr("Quit"), this, &RecorderTray::quitWanted);
    connect(m_menu, &QMenu::aboutToShow, this, &RecorderTray::menuAboutToShow);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) emit showWanted();
    });
    setState(State::Idle, 0);
}

// The menu has no parent widget (a tray menu is a window of its own), so it is ours to delete.
RecorderTray::~RecorderTray() {
    delete m_menu;
}

void RecorderTray::show() {
    m_icon->show();
}

QIcon RecorderTray::iconFor(State state) {
    QIcon icon;
    // Each size is drawn on its own, so the icon can hand out a picture made for the size the tray
    // asks for.
    for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(drawState(state, size));
    return icon;
}

void RecorderTray::setState(State state, int recordedSeconds) {
    // The null-icon test makes the constructor's first call draw an icon even though m_state
    // already starts as Idle.
    if (state == m_state && recordedSeconds == m_seconds && !m_icon->icon().isNull()) return;
    // The icon is redrawn only when the state changes. A change of seconds alone updates only the
    // caption and the tooltip.
    if (state != m_state || m_icon->icon().isNull()) m_icon->setIcon(iconFor(state));
    m_state = state;
    m_seconds = recordedSeconds;
    m_pause->setText(state == State::Paused ? tr("Resume") : tr("Pause"));
    QString line;
    switch (state) {
        case State::Idle:
            line = tr("Not recording");
            break;
        case State::Recording:
            // Seconds become milliseconds in 64-bit. Under an hour this reads "Recording 1:05".
            line = tr("Recording %1").arg(RecordDetails::lengthText(recordedSeconds * 1000LL));
            break;
        case State::Paused:
            line = tr("Paused at %1").arg(RecordDetails::lengthText(recordedSeconds * 1000LL));
            break;
        case State::Saving:
            line = tr("Saving the recording...");
            break;
    }
    m_icon->setToolTip(tr("Vospa Audio Recorder") + QLatin1Char('\n') + line);
}

void RecorderTray::setCommandsEnabled(bool start, bool pause, bool stop) {
    m_start->setEnabled(start);
    m_pause->setEnabled(pause);
    m_stop->setEnabled(stop);
}
