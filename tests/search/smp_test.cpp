// smp_test.cpp: the search on several threads: the shared table's entries
// under concurrent stores, threaded thinks (a legal move, every thread's
// nodes counted, the helpers stopped), and one thread after several being
// today's search node for node. Labelled thread: ThreadSanitizer runs it.
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/search/engine_fixture.h"

namespace {

// What a store for key k holds: value, move and depth all drawn from k, so
// that an entry mixed from two stores shows as a value that is not its key's.
VAL ValOfKey(HASHK hashk) { return static_cast<VAL>((hashk >> 17) % 20001) - 10000; }
CM CmOfKey(HASHK hashk) {
    return CM{static_cast<int>((hashk >> 7) & 7), static_cast<int>(16 + ((hashk >> 11) & 7)), 0, 0};
}
int PlyOfKey(HASHK hashk) { return static_cast<int>((hashk >> 3) % 60); }

// A think's output without the times of its thinking lines.
std::string SzTimeless(const std::string& sz) {
    static const std::regex reTime("^(-?[0-9]+ -?[0-9]+ )[0-9]+ ", std::regex::multiline);
    return std::regex_replace(sz, reTime, "$1_ ");
}

}  // namespace

class SmpTest : public EngineTest {
protected:
    void TearDown() override { CthreadSetThreads(1); }

    // A think to the depth with the threads given; its output.
    std::string SzThinkThreads(const char* szFen, int plyMax, int cthread) {
        EXPECT_EQ(CthreadSetThreads(cthread), cthread);
        VClearHashe();
        return SzThink(szFen, plyMax);
    }
};

// Four threads store into and probe the same few buckets with keys whose
// data is drawn from the key: a probe that finds its key always finds its
// key's value. (Exact bounds at a depth no probe exceeds: every hit cuts.)
TEST_F(SmpTest, TableEntriesAreNeverMixedUnderConcurrentStores) {
    constexpr int cthreadT = 4;
    constexpr int cstore = 60000;
    constexpr int ckey = 24;
    std::vector<HASHK> rghashk;
    for (int ikey = 0; ikey < ckey; ikey++)  // three buckets, eight keys each
        rghashk.push_back(0x9E3779B97F4A7C15ULL * (ikey + 1) * CbucketHashe() + ikey % 3);
    std::atomic<int> cmixed{0};
    std::atomic<int> chit{0};
    auto Work = [&](int ithreadT) {
        STE ste{};
        std::uint32_t u = 12345u + ithreadT;
        for (int istore = 0; istore < cstore; istore++) {
            u = u * 1664525u + 1013904223u;
            const HASHK hashk = rghashk[(u >> 8) % ckey];
            ste.hashk = hashk;
            ste.valAlpha = -valINFINITY;
            ste.valBeta = valINFINITY;
            if (u & 1) {
                ste.plyDepth = PlyOfKey(hashk);
                const CM cm = CmOfKey(hashk);
                VStoreHashe(pcon, &ste, ValOfKey(hashk), hbfEXACT, &cm);
            } else {
                ste.plyDepth = 0;
                VAL val;
                if (FProbeHashe(pcon, &ste, 1, &val)) {
                    chit++;
                    if (val != ValOfKey(hashk))
                        cmixed++;
                }
            }
        }
    };
    std::vector<std::thread> rgthread;
    for (int ithreadT = 0; ithreadT < cthreadT; ithreadT++)
        rgthread.emplace_back(Work, ithreadT);
    for (std::thread& thread : rgthread)
        thread.join();
    EXPECT_EQ(cmixed.load(), 0);
    EXPECT_GT(chit.load(), 1000);
}

// A think on four threads plays a legal move, counts every thread's nodes
// (far more than the engine thread's own), and returns with its helpers
// stopped; after it, one thread searches exactly as one thread always has.
TEST_F(SmpTest, FourThreadsThinkAndOneThreadIsUnchanged) {
    const char* szFen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    const std::string szOne = SzThinkThreads(szFen, 6, 1);
    const std::uint64_t cnodeOne = CnodeOfSearch(pcon);
    for (int irun = 0; irun < 2; irun++) {
        const std::string szFour = SzThinkThreads(szFen, 6, 4);
        EXPECT_EQ(CthreadSearch(), 4);
        EXPECT_GT(CnodeOfSearch(pcon), pcon->cnode);
        EXPECT_NE(szFour.find("move "), std::string::npos) << szFour;
        // The move played is one of the position's legal moves.
        const std::size_t ich = szFour.rfind("move ");
        const std::string szMove = szFour.substr(ich + 5, szFour.find('\n', ich) - ich - 5);
        ASSERT_EQ(FInitCon(pcon, szFen), 1);
        EXPECT_EQ(FAdvance(pcon, szMove.c_str()), 1) << szMove;
    }
    EXPECT_EQ(SzTimeless(SzThinkThreads(szFen, 6, 1)), SzTimeless(szOne));
    EXPECT_EQ(CnodeOfSearch(pcon), cnodeOne);
}

// A node limit counts all threads' nodes.
TEST_F(SmpTest, NodeLimitCountsEveryThread) {
    ASSERT_EQ(CthreadSetThreads(3), 3);
    SetUpFen(szSTARTFEN);
    VResetLimits(pcon);
    pcon->lim.cnodes = 300000;
    testing::internal::CaptureStdout();
    VThinkUci(pcon);
    testing::internal::GetCapturedStdout();
    EXPECT_GE(CnodeOfSearch(pcon), 300000u);
    EXPECT_GT(CnodeOfSearch(pcon), pcon->cnode);
}
