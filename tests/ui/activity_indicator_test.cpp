// The activity indicator while a recording runs: it moves, it paints only on the clock it is
// given (so the window paints it together with the level meter), and idle it paints nothing.

#include "widgets/ActivityIndicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct PaintCounter : QObject {
    int paints = 0;
    int timerEvents = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        if (e->type() == QEvent::Timer) ++timerEvents;
        return false;
    }
};

QImage picture(ActivityIndicator& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());  // its own drawing only
    return img;
}

void runEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QTest::qWait(10);
}

struct IndicatorFixture : ::testing::Test {
    QWidget window;
    ActivityIndicator* ind = new ActivityIndicator(&window);
    PaintCounter counter;
    IndicatorFixture() {
        window.resize(320, 40);
        ind->setGeometry(10, 10, 300, 22);
        ind->installEventFilter(&counter);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        runEventsFor(50);
    }
};

TEST_F(IndicatorFixture, IdleItDrawsNothingAndRepaintsNothing) {
    const QImage blank = picture(*ind);
    EXPECT_EQ(blank, picture(*ind));
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0) << "at " << x << "," << y;
    counter.paints = 0;
    runEventsFor(300);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(IndicatorFixture, ActiveTheDotsMoveOnItsOwnTimer) {
    ind->setActive(true);
    const QImage first = picture(*ind);
    runEventsFor(200);
    EXPECT_NE(first, picture(*ind)) << "the dots follow the time since activation";
    counter.paints = 0;
    runEventsFor(500);
    EXPECT_GE(counter.paints, 4) << "repainted on its own about every "
                                 << ActivityIndicator::kFrameMs << " ms";
    ind->setActive(false);
    runEventsFor(50);
    counter.paints = 0;
    runEventsFor(300);
    EXPECT_EQ(counter.paints, 0) << "inactive, its timer stops";
}

TEST_F(IndicatorFixture, WithAFrameClockItPaintsOnlyWhenTheClockTicks) {
    QTimer clock;
    clock.setInterval(50);
    ind->setFrameClock(&clock);
    ind->setActive(true);
    runEventsFor(50);
    counter.paints = 0;
    counter.timerEvents = 0;
    runEventsFor(400);
    EXPECT_EQ(counter.paints, 0) << "no clock running: no frames";
    EXPECT_EQ(counter.timerEvents, 0) << "and no timer of its own";

    clock.start();
    runEventsFor(1000);
    clock.stop();
    EXPECT_GE(counter.paints, 10) << "about one frame per tick";
    EXPECT_LE(counter.paints, 22);

    // Handing the indicator back its own timer while active keeps it moving.
    ind->setFrameClock(nullptr);
    counter.paints = 0;
    runEventsFor(400);
    EXPECT_GE(counter.paints, 3);
}

TEST_F(IndicatorFixture, AClockThatGoesAwayLeavesTheIndicatorSafe) {
    auto* clock = new QTimer;
    ind->setFrameClock(clock);
    ind->setActive(true);
    delete clock;
    runEventsFor(100);
    ind->setActive(false);
    ind->setActive(true);
    runEventsFor(100);
    SUCCEED();
}

}  // namespace
