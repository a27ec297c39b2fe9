#pragma once

#include <QLabel>

class QTimer;

// What the program says to a screen reader when something happens that the user did not do
// where the focus is: a take started, paused or saved, a fault, silence. Screen readers speak an
// alert when it appears, so each announcement shows this status-line alert anew; it takes no
// room and is gone again after a while.
class Announcer : public QLabel {
    Q_OBJECT

public:
    static constexpr int kShownMs = 10000;

    explicit Announcer(QWidget* parent = nullptr);
    void announce(const QString& text);
    // The last thing said, for tests.
    QString lastAnnouncement() const { return m_last; }

private:
    QTimer* m_hide;
    QString m_last;
};
