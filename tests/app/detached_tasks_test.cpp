// Jobs that may hang run off the owner's thread and answer on it; a thread that finished a job
// takes the next one, so a check made every second does not make a thread every second, and a
// job that hangs holds up only itself.

#include "DetachedTask.h"
#include "TestEnv.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

TEST(DetachedTasks, JobsOneAfterAnotherShareAThreadAndAnswerOnTheOwnersThread) {
    DetachedTasks tasks;
    std::set<std::thread::id> ranOn;
    int answers = 0;
    for (int i = 0; i < 5; ++i) {
        bool answered = false;
        tasks.run<std::thread::id>([] { return std::this_thread::get_id(); },
                                   [&](std::thread::id id) {
                                       EXPECT_EQ(QThread::currentThread(), tasks.thread());
                                       ranOn.insert(id);
                                       answered = true;
                                       ++answers;
                                   });
        ASSERT_TRUE(testenv::waitFor([&] { return answered; }, 5000));
    }
    EXPECT_EQ(answers, 5);
    EXPECT_EQ(ranOn.size(), 1u) << "each job took the thread the one before left waiting";
    EXPECT_EQ(ranOn.count(std::this_thread::get_id()), 0u);
}

TEST(DetachedTasks, AJobThatHangsDoesNotHoldUpTheNext) {
    std::atomic<bool> release{false};
    {
        DetachedTasks tasks;
        bool hungAnswered = false;
        tasks.run<int>(
            [&release] {
                while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return 1;
            },
            [&](int) { hungAnswered = true; });
        bool answered = false;
        tasks.run<int>([] { return 2; }, [&](int v) { answered = v == 2; });
        EXPECT_TRUE(testenv::waitFor([&] { return answered; }, 5000));
        EXPECT_FALSE(hungAnswered);
    }
    // The owner is gone: the hung job's answer reaches nobody.
    release = true;
    testenv::spin(100);
    SUCCEED();
}

}  // namespace
