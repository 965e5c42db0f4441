// event_test.cpp: the auto-reset event and whole output lines from two
// threads.
#include "platform/winlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

namespace {

TEST(Event, OneSetReleasesOneTestAndIsNotCounted) {
    EVENT ev;
    EXPECT_FALSE(ev.FTest());  // created unsignalled
    ev.VSet();
    ev.VSet();  // a second set before anyone takes it adds nothing
    EXPECT_TRUE(ev.FTest());
    EXPECT_FALSE(ev.FTest());  // the test consumed it
}

TEST(Event, SetBeforeWaitIsKeptAndConsumedByTheWait) {
    EVENT ev;
    ev.VSet();
    ev.VWait();  // returns at once
    EXPECT_FALSE(ev.FTest());
}

// Two threads passing a token back and forth through a pair of events, as
// the front end and the engine thread do through the mailbox: every round
// needs one set of each, so a lost or duplicated signal shows as a hang
// (caught by the test timeout) or as a wrong count.
TEST(Event, PingPongBetweenThreads) {
    EVENT evPing, evPong;
    int cRounds = 0;  // written alternately by both threads, ordered by the events
    constexpr int cROUNDS = 2000;
    std::thread thr([&] {
        for (int i = 0; i < cROUNDS; i++) {
            evPing.VWait();
            cRounds++;
            evPong.VSet();
        }
    });
    for (int i = 0; i < cROUNDS; i++) {
        evPing.VSet();
        evPong.VWait();
        EXPECT_EQ(cRounds, i + 1);
    }
    thr.join();
    EXPECT_FALSE(evPing.FTest());
    EXPECT_FALSE(evPong.FTest());
}

TEST(Event, WaiterInAnotherThreadWakesOnSet) {
    EVENT ev;
    std::atomic<bool> fWoken{false};
    std::thread thr([&] {
        ev.VWait();
        fWoken = true;
    });
    ev.VSet();
    thr.join();
    EXPECT_TRUE(fWoken);
}

// Lines written by two threads at once arrive whole.
TEST(WriteStdout, LinesOfTwoThreadsNeverMix) {
    constexpr int cLINES = 2000;
    const std::string lineA = std::string(300, 'A') + "\n";
    const std::string lineB = std::string(700, 'B') + "\n";
    testing::internal::CaptureStdout();
    auto Writer = [](const std::string& line) {
        for (int i = 0; i < cLINES; i++)
            VWriteStdout(line.data(), static_cast<int>(line.size()));
    };
    std::thread thrA(Writer, std::cref(lineA));
    std::thread thrB(Writer, std::cref(lineB));
    thrA.join();
    thrB.join();
    std::istringstream out(testing::internal::GetCapturedStdout());
    int cA = 0, cB = 0;
    for (std::string line; std::getline(out, line);) {
        if (line + "\n" == lineA)
            cA++;
        else if (line + "\n" == lineB)
            cB++;
        else
            ADD_FAILURE() << "mixed line of " << line.size() << " characters";
    }
    EXPECT_EQ(cA, cLINES);
    EXPECT_EQ(cB, cLINES);
}

}  // namespace
