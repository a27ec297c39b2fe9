#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <functional>

// A stereo input level meter: one bar per channel on a dBFS scale, a held peak that falls back
// after a moment, and a clip mark that stays lit for a second after a peak near full scale.
// It shows nothing until levels arrive and again after reset(), so an idle or paused recorder
// shows no level.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr double kFloorDb = -60.0;  // the left end of the bars
    static constexpr double kClipDb = -0.5;    // a peak above this lights the clip mark
    static constexpr int kClipHoldMs = 1000;   // how long the clip mark stays lit
    static constexpr int kPeakHoldMs = 1500;   // how long a held peak stays before it falls
    static constexpr double kPeakFallDbPerSecond = 20.0;

    explicit LevelMeter(QWidget* parent = nullptr);

    // Latest peaks per channel, linear 0..1 (as the engine reports them).
    void setLevels(float left, float right);
    // No level: idle or paused.
    void reset();

    bool isShowingLevels() const { return m_active; }
    // What the meter shows, per channel: the current level and the held peak in dBFS (kFloorDb or
    // below when silent), and whether the clip mark is lit.
    double levelDb(int channel) const { return m_level.at(std::size_t(channel)); }
    double heldPeakDb(int channel) const { return m_held.at(std::size_t(channel)); }
    bool clipLit(int channel) const;
    // The louder channel in whole dBFS, kFloorDb when silent or idle: the meter's value as a
    // screen reader reads it.
    int loudestDb() const;

    void setColor(const QColor& color);
    // Time source, for tests: milliseconds since some fixed moment.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    static double toDb(float linear);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }
    void updateChannel(std::size_t c, double db, qint64 t);
    // What a paint would draw, in pixels: a repaint is asked for only when this changes, so a
    // steady input costs no drawing.
    struct Drawn {
        std::array<int, 2> level{-1, -1};
        std::array<int, 2> held{-1, -1};
        std::array<bool, 2> clip{false, false};
        bool active = false;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn() const;
    int barWidth() const;
    int toPixels(double db) const;
    void repaintIfChanged();
    void tellValue();

    bool m_active = false;
    std::array<double, 2> m_level{kFloorDb - 1, kFloorDb - 1};
    std::array<double, 2> m_held{kFloorDb - 1, kFloorDb - 1};
    std::array<qint64, 2> m_heldAt{0, 0};
    std::array<qint64, 2> m_clipAt{-1, -1};
    qint64 m_lastUpdate = 0;
    QColor m_color{0x7E, 0x38, 0x78};
    Drawn m_drawn;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    int m_toldDb = 1;  // the level last told to screen readers; 1: none yet
};
