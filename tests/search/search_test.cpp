// search_test.cpp: the main search, the think driver and the thinking lines.
#include <regex>

#include "frontend/winboard.h"
#include "search/rep.h"
#include "tests/search/engine_fixture.h"

TEST_F(EngineTest, MateInOneFoundInTheFirstIteration) {
    iProtover = 2;
    const std::string sz = SzThink("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0);
    EXPECT_TRUE(std::regex_search(sz, std::regex("(^|\n)1 32766 \\d+ \\d+ Ra8#\n"))) << sz;
    EXPECT_EQ(sz.find("\n2 "), std::string::npos) << sz;
    EXPECT_NE(sz.find("move a1a8\n1-0 {White mates}\n"), std::string::npos) << sz;
    EXPECT_EQ(pcon->game.ccm, 1);
    EXPECT_EQ(pcon->smode, smodeIdle);
}

TEST_F(EngineTest, TerminalRoots) {
    SetUpFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");  // mated
    EXPECT_EQ(ValSearchRoot(0), -valMATE);
    EXPECT_EQ(Root()->ccmPv, 0);
    SetUpFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemated
    EXPECT_EQ(ValSearchRoot(0), 0);
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");  // mates with its first move
    EXPECT_EQ(ValSearchRoot(0), valMATE - 1);
    EXPECT_EQ(Root()->ccmPv, 1);
}

TEST_F(EngineTest, MatedAndStalematedInThink) {
    iProtover = 2;
    EXPECT_EQ(SzThink("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 3), "1-0 {White mates}\n");
    EXPECT_EQ(SzThink("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3), "1/2-1/2 {Stalemate}\n");
}

TEST_F(EngineTest, RepetitionOnTheLineScoresZero) {
    // White is a rook up; once every position its moves reach is on the
    // line already, every move draws. The root itself never counts.
    SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1");
    const VAL valWin = ValSearchRoot(1);
    EXPECT_GT(valWin, 400);
    VRepClear(pcon);
    FRepInsert(pcon, Root()->hashk);
    EXPECT_EQ(ValSearchRoot(1), valWin);
    VGenLegalMoves(pcon, Root());
    for (const CM* pcm = Root()->pcmFirst; pcm < (Root() + 1)->pcmFirst; pcm++) {
        VMakeMove(pcon, Root(), pcm);
        FRepInsert(pcon, (Root() + 1)->hashk);
        VUnmakeMove(pcon, Root(), pcm);
    }
    VClearHashe();
    EXPECT_EQ(ValSearchRoot(1), 0);
    VRepClear(pcon);
}

TEST_F(EngineTest, FiftyMoveRuleAtANode) {
    // The half-move clock reaches 100 below the root: every reply is a draw,
    // except that a mate is still a mate.
    SetUpFen("7k/8/8/8/8/8/8/R6K w - - 99 80");
    EXPECT_EQ(ValSearchRoot(1), 0);
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
    EXPECT_EQ(ValSearchRoot(1), valMATE - 1);
}

TEST_F(EngineTest, ThinkingLineForms) {
    SetUpFen(szSTARTFEN);
    VGenLegalMoves(pcon, Root());
    Root()->rgcmPv[0] = CM{0x06, 0x25, 0, 0};  // g1f3
    Root()->ccmPv = 1;
    pcon->cnode = 45678;
    pcon->fPost = 1;
    pcon->tmStart = TmNow() - 1235;
    testing::internal::CaptureStdout();
    VDumpPv(pcon, 5, 37, pvkHIGH);
    const std::string sz = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(sz, std::regex("5 37 12\\d 45678 Nf3\n\\+\\+\n"))) << sz;
    EXPECT_EQ(pcon->valLast, 37);
    EXPECT_EQ(pcon->pvkLast, pvkHIGH);
    // With output off the report is still recorded.
    pcon->fPost = 0;
    testing::internal::CaptureStdout();
    VDumpPv(pcon, 6, -12, pvkLOW);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pcon->valLast, -12);
    EXPECT_EQ(pcon->pvkLast, pvkLOW);
    // An empty variation ends the line with the blank after the node count.
    pcon->fPost = 1;
    Root()->ccmPv = 0;
    testing::internal::CaptureStdout();
    VDumpPv(pcon, 1, 0, pvkLOW);
    EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStdout(),
                                 std::regex("1 0 \\d+ 45678 \n--\n")));
}

// The clock, the resignation and the draw offers go by the first line of a
// search that shows several: a later line's report, a fail low among them,
// leaves the score and the kind they read as the first line left them.
TEST_F(EngineTest, ALaterLinesReportLeavesTheFirstLinesScore) {
    SetUpFen(szSTARTFEN);
    Root()->ccmPv = 0;
    pcon->fPost = 0;
    pcon->cpvl = 3;
    pcon->ipvl = 0;
    VDumpPv(pcon, 4, 25, pvkPV);
    for (int ipvl = 1; ipvl < 3; ipvl++) {
        pcon->ipvl = ipvl;
        VDumpPv(pcon, 4, -300, pvkLOW);
        EXPECT_EQ(pcon->valLast, 25) << ipvl;
        EXPECT_EQ(pcon->pvkLast, pvkPV) << ipvl;
    }
    pcon->ipvl = 0;
    VDumpPv(pcon, 5, -40, pvkLOW);
    EXPECT_EQ(pcon->valLast, -40);
    EXPECT_EQ(pcon->pvkLast, pvkLOW);
    pcon->cpvl = 1;
}

TEST_F(EngineTest, FailLowIsReportedAndSearchedAgain) {
    // In this position the fourth iteration falls below its window.
    const std::string sz =
        SzThink("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 4);
    const std::size_t ich = sz.find("\n--\n");
    ASSERT_NE(ich, std::string::npos) << sz;
    const std::size_t ichLine = sz.rfind('\n', ich - 1);
    EXPECT_EQ(sz.substr(ichLine + 1, 2), "4 ") << sz;
    EXPECT_EQ(sz.substr(ich + 4, 2), "4 ") << sz;
    EXPECT_NE(sz.find("move "), std::string::npos);
}

TEST_F(EngineTest, DepthLimitAndSameResultTwice) {
    const char* szFen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    VClearHashe();
    const std::string sz1 = SzThink(szFen, 5);
    const std::uint64_t cnode1 = pcon->cnode;
    VClearHashe();
    const std::string sz2 = SzThink(szFen, 5);
    EXPECT_EQ(pcon->cnode, cnode1);
    EXPECT_NE(sz1.find("\n5 "), std::string::npos);
    EXPECT_EQ(sz1.find("\n6 "), std::string::npos);
    // Same lines but for the times.
    EXPECT_EQ(std::regex_replace(sz1, std::regex("(\n|^)(\\d+ -?\\d+) \\d+ "), "$1$2 "),
              std::regex_replace(sz2, std::regex("(\n|^)(\\d+ -?\\d+) \\d+ "), "$1$2 "));
}

// The first iteration of a normal think and its clock. In this position the
// first root move is scored after some 35000 nodes, the iteration ends after
// ten times as many; with thirty queens not even the first root move ends.
namespace {

constexpr char szQUEENS16[] = "6qk/6qq/2Qq4/6Q1/6q1/q5q1/QQQ5/KQ2Q3 w - - 0 1";
constexpr char szQUEENS30[] = "qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1";

}  // namespace

class FirstIterationTest : public EngineTest {
protected:
    // The first iteration as the think driver runs it, with a budget that
    // has run out when it starts and the given reserve.
    void SearchOutOfTime(const char* szFen, TM tmReserve) {
        SetUpFen(szFen);
        pcon->smode = smodeThink;
        pcon->fAbort = pcon->fTimeout = 0;
        pcon->cnode = 0;
        pcon->cnodePoll = 2000;
        pcon->plyIter = 1;
        pcon->tmStart = TmNow();
        pcon->tmEnd = pcon->tmStart;
        pcon->tmExtra = tmReserve;
        for (STE& ste : pcon->rgste)
            ste.cmPvPrev = cmNIL;
        Root()->valAlpha = -valINFINITY;
        Root()->valBeta = valINFINITY;
        Root()->plyDepth = 0;
        Root()->ccmPv = 0;
        ValSearch(pcon, Root());
        pcon->smode = smodeIdle;
    }
};

TEST_F(FirstIterationTest, ClockEndsItOnceARootMoveHasAScore) {
    // Untimed: the nodes at the first root move's score, and in all.
    SetUpFen(szQUEENS16);
    pcon->fPost = 1;
    testing::internal::CaptureStdout();
    ValSearchRoot(0);
    const std::string sz = testing::internal::GetCapturedStdout();
    const std::uint64_t cnodeIteration = pcon->cnode;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(sz, match, std::regex("^1 -?\\d+ \\d+ (\\d+) "))) << sz;
    const std::uint64_t cnodeScored = std::stoull(match[1]);
    ASSERT_GT(cnodeIteration, cnodeScored + 10 * 2000);
    // Out of time, with a reserve that would keep an unscored root going: the
    // search stops at the first clock test after the score, a move in hand.
    pcon->fPost = 0;
    SearchOutOfTime(szQUEENS16, 1000000000);
    EXPECT_EQ(pcon->fTimeout, 1);
    EXPECT_GE(Root()->ccmPv, 1);
    EXPECT_GT(pcon->cnode, cnodeScored);
    EXPECT_LE(pcon->cnode, cnodeScored + 2000);
}

TEST_F(FirstIterationTest, WholeBudgetEndsItBeforeAnyScore) {
    // Reserve used up too: the first clock test ends the search, unscored.
    SearchOutOfTime(szQUEENS16, 0);
    EXPECT_EQ(pcon->fTimeout, 1);
    EXPECT_EQ(Root()->ccmPv, 0);
    EXPECT_EQ(pcon->cnode, 2000u);
    // The think driver then plays the move being searched, the first in the
    // search's order, and nothing else: no result, no hint, no pondering.
    pcon->fPonder = 1;
    VSetTimeControl(pcon, 1, 0, 0);
    EXPECT_EQ(SzThink(szQUEENS30, 0), "move b2b7\n");
    EXPECT_EQ(pcon->game.ccm, 1);
    EXPECT_EQ(pcon->smode, smodeIdle);
}

// The list's note names the first move with the largest key, after the
// marks too: two table moves of the same key (both quiet, both marked once)
// are tried in the list's order, whichever of them was marked first. Here
// entry 1 names the later move (marked first) and entry 0, which a store of
// the same depth in the same pass leaves alone, the earlier one; the first
// root move searched is the first line reported.
TEST_F(EngineTest, TableMovesOfEqualKeyAreTriedInListOrder) {
    SetUpFen(szSTARTFEN);
    const CM cmEarly{0x13, 0x33, 0, 0};  // d2d4
    const CM cmLate{0x06, 0x25, 0, 0};   // g1f3
    VGenLegalMoves(pcon, Root());
    int icmEarly = -1, icmLate = -1;
    for (const CM* pcm = Root()->pcmFirst; pcm < (Root() + 1)->pcmFirst; pcm++) {
        if (pcm->isqFrom == cmEarly.isqFrom && pcm->isqTo == cmEarly.isqTo)
            icmEarly = static_cast<int>(pcm - Root()->pcmFirst);
        if (pcm->isqFrom == cmLate.isqFrom && pcm->isqTo == cmLate.isqTo)
            icmLate = static_cast<int>(pcm - Root()->pcmFirst);
    }
    ASSERT_TRUE(icmEarly >= 0 && icmEarly < icmLate);
    seqSearch++;
    STE ste{};
    ste.hashk = Root()->hashk;
    ste.plyDepth = 0;
    VStoreHashe(pcon, &ste, -30000, hbfLOWER, &cmEarly);
    VStoreHashe(pcon, &ste, -30000, hbfLOWER, &cmLate);
    ASSERT_EQ(HashdOfHashe(&PhasheBucket(ste.hashk)[0]).isqFrom, cmEarly.isqFrom);
    ASSERT_EQ(HashdOfHashe(&PhasheBucket(ste.hashk)[1]).isqFrom, cmLate.isqFrom);
    pcon->fPost = 1;
    testing::internal::CaptureStdout();
    ValSearchRoot(1);
    const std::string sz = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_search(sz, std::regex("^2 -?\\d+ \\d+ \\d+ d4 "))) << sz;
}
