#pragma once

#include <QAbstractButton>

// A checkable control drawn as a sliding switch followed by its caption.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void setAccentColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent{0x7E, 0x38, 0x78};
};
