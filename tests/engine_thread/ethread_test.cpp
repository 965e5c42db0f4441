// ethread_test.cpp: the mailbox between the front end and the engine thread:
// order, the wait for the previous line, internal errors, and the poll that
// serves lines inside a search or stops it.
#include "engine_thread/ethread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "position/position.h"
#include "recorder.h"

namespace {

using VS = std::vector<std::string>;

CON conTest;

std::atomic<bool> fHoldEntered{false};
std::atomic<bool> fHoldRelease{false};

// Keeps the mailbox taken until the test releases it.
int FEcmdHold(CON*, const char* szLine, char**, int, int) {
    recorder::VRecord(szLine);
    fHoldEntered = true;
    while (!fHoldRelease)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// Stands for a think: frees the mailbox, then "searches", polling for lines,
// until a line stops it.
int FEcmdSearch(CON* pcon, const char* szLine, char**, int, int) {
    recorder::VRecord(szLine);
    pcon->fAbort = 0;
    VSetReady();
    while (!pcon->fAbort)
        VPollEngine(pcon);
    recorder::VRecord("search ended");
    return 0;
}

// Stops a search and runs again at top level (a handler that decides so
// itself, called in the search).
int FEcmdStop(CON*, const char* szLine, char**, int, int fThinking) {
    recorder::VRecord(fThinking ? std::string(szLine) + " [thinking]" : std::string(szLine));
    return fThinking ? 1 : 0;
}

// A row that is top level only: in the search its handler is not called.
const ECMD rgecmdTest[] = {
    {"a", 1, 256, 0, 0, recorder::FEcmdRecord},     {"b", 1, 256, 0, 0, recorder::FEcmdRecord},
    {"post", 1, 1, 0, 0, recorder::FEcmdRecord},    {"pair", 2, 2, 0, 0, recorder::FEcmdRecord},
    {"hold", 1, 1, 0, 0, FEcmdHold},                {"search", 1, 1, 1, 1, FEcmdSearch},
    {"stop", 1, 1, 0, 0, FEcmdStop},                {"level", 1, 1, 1, 0, recorder::FEcmdRecord},
    {"sync", 1, 1, 0, 0, recorder::FEcmdRecord},    {nullptr, 0, 0, 0, 0, nullptr},
};

class EngineThread : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool fStarted = [] {
            VUseEngineTable(rgecmdTest);
            return FStartEngineThread(&conTest) != 0;
        }();
        ASSERT_TRUE(fStarted);
    }
    void SetUp() override { recorder::RgszSync(); }
};

TEST_F(EngineThread, LinesSentBackToBackArriveInOrder) {
    for (int i = 0; i < 200; i++)
        VSendToEngine(i % 2 ? "b %d" : "a %d", i);
    const VS rgsz = recorder::RgszSync();
    ASSERT_EQ(rgsz.size(), 200u);
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(rgsz[i], std::string(i % 2 ? "b " : "a ").append(std::to_string(i)));
}

// The second line is posted only once the handler of the first has freed the
// mailbox; until then the sender waits.
TEST_F(EngineThread, SenderWaitsUntilTheLineBeforeIsDone) {
    std::atomic<bool> fSecondPosted{false};
    bool fPostedTooEarly = true;
    std::thread thrReleaser([&] {
        while (!fHoldEntered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time to go wrong
        fPostedTooEarly = fSecondPosted;
        fHoldRelease = true;
    });
    VSendToEngine("hold");
    VSendToEngine("a after");
    fSecondPosted = true;
    thrReleaser.join();
    EXPECT_FALSE(fPostedTooEarly);
    EXPECT_EQ(recorder::RgszSync(), (VS{"hold", "a after"}));
}

TEST_F(EngineThread, LinesAreCutAtTheirFirstNewline) {
    VSendToEngine("a %s", "one\nb two");
    EXPECT_EQ(recorder::RgszSync(), VS{"a one"});
}

// Lines the table refuses are reported, and the mailbox is freed after them:
// the sync line behind them still gets through.
TEST_F(EngineThread, InternalErrorsFreeTheMailbox) {
    testing::internal::CaptureStdout();
    VSendToEngine("nosuch 1");
    VSendToEngine("pair");
    VSendToEngine("pair a b");
    VSendToEngine("   ");
    VSendToEngine("%s", "");
    VSendToEngine("pair ok");
    const VS rgsz = recorder::RgszSync();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error (internal error #3): nosuch 1\n"
              "Error (internal error #1): pair\n"
              "Error (internal error #2): pair a b\n");
    EXPECT_EQ(rgsz, VS{"pair ok"});
}

// Inside a search a line is either served in place (post) or stops the
// search and is run once more at top level: by its handler's choice (stop)
// or by its row (level, whose handler the search does not call).
TEST_F(EngineThread, PollServesOrStopsAndRerunsOnce) {
    VSendToEngine("search");
    VSendToEngine("post");
    VSendToEngine("stop");
    VSendToEngine("a next");
    EXPECT_EQ(recorder::RgszSync(),
              (VS{"search", "post [thinking]", "stop [thinking]", "search ended", "stop", "a next"}));
    VSendToEngine("search");
    VSendToEngine("level");
    EXPECT_EQ(recorder::RgszSync(), (VS{"search", "search ended", "level"}));
}

// Without an engine thread (the profile mode searches on the main thread)
// the poll takes nothing and stops nothing.
TEST(PollDeathTest, DoesNothingWithoutAnEngineThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            conTest.fAbort = 0;
            for (int i = 0; i < 3; i++)
                VPollEngine(&conTest);
            std::_Exit(conTest.fAbort == 0 ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
