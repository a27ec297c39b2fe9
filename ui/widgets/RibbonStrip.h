#pragma once

#include "Accent.h"

#include <QWidget>

// The accent-coloured strip at the top of the window that shows the window's caption.
class RibbonStrip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit RibbonStrip(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    RibbonAccent ColorSchemeAccent() const { return m_accent; }
    void setColorSchemeAccent(RibbonAccent accent);

signals:
    void accentChanged(RibbonAccent accent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    RibbonAccent m_accent = rcsaPurple;
};
