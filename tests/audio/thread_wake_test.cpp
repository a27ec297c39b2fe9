// ThreadWake: other threads wake an object's thread, data travelling behind their own lock, in a
// way the thread checker follows (this test also runs under ThreadSanitizer).

#include "TestEnv.h"
#include "ThreadWake.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ThreadWake, PostsFromManyThreadsWakeTheOwnersThreadWithEverythingTheyStored) {
    ThreadWake wake;
    std::mutex mutex;
    std::vector<int> stored;  // under mutex
    std::vector<int> seen;    // the owner's thread only
    int wakes = 0;
    QObject::connect(&wake, &ThreadWake::woken, &wake, [&] {
        EXPECT_EQ(QThread::currentThread(), wake.thread());
        ++wakes;
        std::lock_guard lock(mutex);
        seen.insert(seen.end(), stored.begin(), stored.end());
        stored.clear();
    });
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                {
                    std::lock_guard lock(mutex);
                    stored.push_back(t * kEach + i);
                }
                wake.post();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(testenv::waitFor([&] { return seen.size() == kThreads * kEach; }, 5000))
        << seen.size();
    // Posts made while the owner was busy are taken together.
    EXPECT_GE(wakes, 1);
    EXPECT_LT(wakes, kThreads * kEach);
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(seen[std::size_t(i)], i);
}

TEST(ThreadWake, APostAfterTheReceiverIsGoneReachesNobodyAndHarmsNothing) {
    std::shared_ptr<WakeLine> line;
    {
        ThreadWake wake;
        line = wake.line();
    }
    std::thread([line] { line->post(); }).join();
    testenv::spin(50);
    SUCCEED();
}

TEST(Doorbell, ARingBeforeTheWaitIsKeptAndManyRingsAreTakenByOneWait) {
    Doorbell bell;
    EXPECT_FALSE(bell.wait(0));
    bell.ring();
    bell.ring();
    bell.ring();
    EXPECT_TRUE(bell.wait(0));
    EXPECT_FALSE(bell.wait(0));
    EXPECT_FALSE(bell.wait(20));
}

TEST(Doorbell, ARingFromAnotherThreadWakesTheSleeperWithWhatWasStoredBeforeIt) {
    Doorbell bell;
    std::atomic<bool> done{false};
    int stored = 0;  // written before the ring, read after the wait: the checker follows the bell
    std::thread ringer([&] {
        stored = 42;
        while (!done.load(std::memory_order_relaxed)) {
            bell.ring();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // No limit: only the ring can end this wait.
    EXPECT_TRUE(bell.wait(-1));
    EXPECT_EQ(stored, 42);
    done = true;
    ringer.join();
}

}  // namespace
