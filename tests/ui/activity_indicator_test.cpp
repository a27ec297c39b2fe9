// The activity indicator while a recording runs: it moves, it paints only on the clock it is
// given (so the window paints it together with the level meter), and idle it paints nothing.

#include "widgets/ActivityIndicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct PaintCounter : QObject {
    int paints = 0;
    int timerEvents = 0;
    std::vector<int> widths;  // of what each paint covered
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            widths.push_back(static_cast<QPaintEvent*>(e)->rect().width());
        }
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

TEST_F(IndicatorFixture, IdleItShowsOnlyTheWindowsGroundAndRepaintsNothing) {
    const QImage blank = picture(*ind);
    EXPECT_EQ(blank, picture(*ind));
    const QRgb ground = window.palette().color(QPalette::Window).rgba();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixel(x, y), ground) << "at " << x << "," << y;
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

TEST_F(IndicatorFixture, FramedByItsOwnerAFrameRepaintsOnlyWhereTheDotsWereAndGo) {
    ind->setFramedByOwner(true);
    ind->setActive(true);
    runEventsFor(50);
    counter.paints = 0;
    counter.timerEvents = 0;
    runEventsFor(300);
    EXPECT_EQ(counter.paints, 0) << "no frame asked for: nothing painted";
    EXPECT_EQ(counter.timerEvents, 0) << "and no timer of its own";

    // Past the start, where the dots are still off the strip's left end.
    runEventsFor(600);
    const QImage before = picture(*ind);
    counter.widths.clear();
    for (int i = 0; i < 10; ++i) {
        ind->frame();
        runEventsFor(100);
    }
    ASSERT_GE(counter.widths.size(), 10u);
    // Only when the dots start a new run does a frame span the whole strip.
    std::sort(counter.widths.begin(), counter.widths.end());
    const int median = counter.widths[counter.widths.size() / 2];
    EXPECT_GT(median, 0);
    EXPECT_LT(median, ind->width() * 2 / 3) << "a frame repaints the dots' stretch";
    // What a frame leaves on screen is what a whole repaint at that moment draws.
    ind->frame();
    runEventsFor(30);
    QImage onScreen = window.grab().toImage().copy(ind->geometry());
    ind->update();
    runEventsFor(30);
    EXPECT_EQ(onScreen, window.grab().toImage().copy(ind->geometry()));
    EXPECT_NE(before, picture(*ind));
}

}  // namespace
