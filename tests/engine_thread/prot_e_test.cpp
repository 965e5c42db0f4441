// prot_e_test.cpp: the engine's side of a UCI session without a thread: a
// position received against the game the engine keeps (and its table), the
// time control that "go" sets, and the ponder hit's budget; and a UCI think
// to a depth against the xboard think of the same position.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_thread/ethread.h"
#include "frontend/prot_i.h"
#include "tests/search/engine_fixture.h"

namespace {

using VS = std::vector<std::string>;

class UciEngine : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fValidPosition = 1;
        fUci = 1;
        SetUpFen(szSTARTFEN);
    }
    void TearDown() override { fUci = 0; }

    // Receives a position as the "position" and "moves" lines bring it, the
    // moves in lines of the given sizes; returns what the engine said.
    std::string SzPosition(const char* szFen, VS rgszMove, int cmoveAnnounced = -1,
                           std::vector<int> rgcmoveLine = {}) {
        testing::internal::CaptureStdout();
        VPrPositionStart(pcon, szFen, cmoveAnnounced >= 0 ? cmoveAnnounced : static_cast<int>(rgszMove.size()));
        std::vector<char*> rgsz;
        for (std::string& sz : rgszMove)
            rgsz.push_back(sz.data());
        if (rgcmoveLine.empty())
            rgcmoveLine.push_back(static_cast<int>(rgsz.size()));
        int imove = 0;
        for (int cmove : rgcmoveLine) {
            VPrPositionMoves(pcon, rgsz.data() + imove, cmove);
            imove += cmove;
        }
        return testing::internal::GetCapturedStdout();
    }

    VS RgszGame() {
        VS rgsz;
        for (int icm = 0; icm < pcon->game.ccm; icm++) {
            char sz[8];
            VCmToSz(&pcon->game.argcm[icm], sz);
            rgsz.push_back(sz);
        }
        return rgsz;
    }

    // An entry in the table for the game position: gone once the table is
    // cleared.
    void VMark() {
        Root()->plyDepth = 1;
        VStoreHashe(pcon, Root(), 7, hbfEXACT, nullptr);
        hashkMark = Root()->hashk;
    }
    bool FMarked() { return HashkOfHashe(&PhasheBucket(hashkMark)[1]) == hashkMark; }
    HASHK hashkMark = 0;
};

TEST_F(UciEngine, APositionThatExtendsTheGameKeepsItAndTheTable) {
    EXPECT_EQ(SzPosition(szSTARTFEN, {"e2e4", "e7e5"}), "");
    VMark();
    EXPECT_EQ(SzPosition(szSTARTFEN, {"e2e4", "e7e5", "g1f3", "b8c6"}, -1, {1, 3}), "");
    EXPECT_EQ(RgszGame(), (VS{"e2e4", "e7e5", "g1f3", "b8c6"}));
    EXPECT_TRUE(FMarked());
    EXPECT_EQ(SzPosition(szSTARTFEN, {"e2e4", "e7e5", "g1f3", "b8c6"}), "");  // the same again
    EXPECT_TRUE(FMarked());
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

TEST_F(UciEngine, APositionThatDoesNotIsSetUpAfreshAndClearsTheTable) {
    const struct {
        const char* szWhat;
        const char* szFen;
        VS rgszMove;
    } rgcase[] = {
        {"moves taken back", szSTARTFEN, {"e2e4"}},
        {"another move", szSTARTFEN, {"e2e4", "c7c5", "g1f3"}},
        {"another start", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {"e7e5"}},
        {"no moves", szSTARTFEN, {}},
    };
    for (const auto& c : rgcase) {
        SCOPED_TRACE(c.szWhat);
        SzPosition(szSTARTFEN, {"e2e4", "e7e5", "g1f3"});
        VMark();
        EXPECT_EQ(SzPosition(c.szFen, c.rgszMove), "");
        EXPECT_EQ(RgszGame(), c.rgszMove);
        EXPECT_STREQ(pcon->game.szFen, c.szFen);
        EXPECT_FALSE(FMarked());
        EXPECT_TRUE(FPositionOk(pcon, Root()));
    }
}

TEST_F(UciEngine, ARefusedMoveEndsTheList) {
    EXPECT_EQ(SzPosition(szSTARTFEN, {"e2e4", "e2e4", "e7e5"}),
              "info string position: illegal move e2e4; it and the moves after it are ignored\n");
    EXPECT_EQ(RgszGame(), VS{"e2e4"});
    // The same position again refuses the same move, and keeps the game.
    VMark();
    SzPosition(szSTARTFEN, {"e2e4", "e2e4", "e7e5"});
    EXPECT_EQ(RgszGame(), VS{"e2e4"});
    EXPECT_TRUE(FMarked());
    // Moves beyond the number announced are not taken.
    SzPosition(szSTARTFEN, {"d2d4", "d7d5", "c2c4"}, 2);
    EXPECT_EQ(RgszGame(), (VS{"d2d4", "d7d5"}));
}

TEST_F(UciEngine, AnIllegalFenLeavesNoPosition) {
    EXPECT_EQ(SzPosition("8/8/8/8/8/8/8/8 w - - 0 1", {"e2e4"}), "info string illegal position\n");
    EXPECT_EQ(fValidPosition, 0);
    EXPECT_EQ(pcon->game.ccm, 0);
    // The next position is set up afresh, even with the start's FEN text.
    EXPECT_EQ(SzPosition("8/8/8/8/8/8/8/8 w - - 0 1", {}), "info string illegal position\n");
    SzPosition(szSTARTFEN, {"e2e4"});
    EXPECT_EQ(fValidPosition, 1);
    EXPECT_EQ(RgszGame(), VS{"e2e4"});
}

// The limits of an engine line "go ...", as the go handler sets them.
void VGo(CON* pcon, const char* szLine) {
    char sz[cchLINE];
    std::snprintf(sz, sizeof sz, "%s", szLine);
    char* argv[cszTOKENS];
    const int argc = CszVectorizeWb(sz, argv);
    VPrSetGoLimits(pcon, argv, argc);
}

// With movestogo the control is a conventional one whose period ends after
// exactly that many moves, wherever the game stands: the budget is the
// conventional one for that many moves left.
TEST_F(UciEngine, MovesToGoGiveTheConventionalBudget) {
    const struct {
        const char* szFen;
        int ccmPlayed;
        int cmovesToGo;
    } rgcase[] = {
        {szSTARTFEN, 0, 40}, {szSTARTFEN, 0, 2},   {szSTARTFEN, 1, 7},   {szSTARTFEN, 78, 1},
        {szSTARTFEN, 79, 40}, {szSTARTFEN, 200, 13}, {"4k3/8/8/8/8/8/8/4K3 w - - 0 57", 3, 5},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 57", 0, 900},
    };
    const std::uint32_t tmClock = 300000;
    for (const auto& c : rgcase) {
        SetUpFen(c.szFen);
        pcon->game.ccm = c.ccmPlayed;
        const std::string szGo = "go think wtime 300000 btime 300000 movestogo " + std::to_string(c.cmovesToGo);
        VGo(pcon, szGo.c_str());
        EXPECT_EQ(pcon->lim.cmovesToGo, c.cmovesToGo) << c.ccmPlayed << ' ' << c.cmovesToGo;
        pcon->tmStart = 1000;
        VSetTime(pcon);
        std::uint32_t tmTarget = 4 * tmClock / (3 * static_cast<std::uint32_t>(c.cmovesToGo) + 12);
        tmTarget = tmTarget < tmClock / 2 ? tmTarget : tmClock / 2;
        EXPECT_EQ(pcon->tmEnd - pcon->tmStart, tmTarget) << c.ccmPlayed << ' ' << c.cmovesToGo;
        pcon->game.ccm = 0;
    }
    // At the game's first move no period leaves exactly one move, nor does
    // one the control can hold leave 1000 at move 57: the whole game's
    // budget instead.
    SetUpFen(szSTARTFEN);
    EXPECT_EQ(CmovePeriodForMovesToGo(pcon, 1), 0);
    SetUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 57");
    EXPECT_EQ(CmovePeriodForMovesToGo(pcon, 1000), 0);
    VGo(pcon, "go think wtime 300000 movestogo 1000");
    EXPECT_EQ(pcon->lim.cmovesToGo, 0);
}

TEST_F(UciEngine, GoLimitsOfTheSideToMove) {
    SetUpFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    VGo(pcon, "go think wtime 90000 btime 30000 winc 1000 binc 2000 depth 6");
    EXPECT_EQ(pcon->lim.tmUs, 30000);
    EXPECT_EQ(pcon->lim.tmThem, 90000);
    EXPECT_EQ(pcon->lim.tmInc, 2000);
    EXPECT_EQ(pcon->lim.tmMove, tmNONE);
    EXPECT_EQ(pcon->lim.plyDepth, 6);
    EXPECT_TRUE(FTimed(pcon->lim));
    // A time per move (the budget takes it over the clocks).
    VGo(pcon, "go think wtime 90000 btime 30000 movetime 700");
    EXPECT_EQ(pcon->lim.tmMove, 700);
    EXPECT_EQ(pcon->lim.plyDepth, 0);
    // No limit but nodes and a mate: no clock.
    VGo(pcon, "go think nodes 30000 mate 3");
    EXPECT_FALSE(FTimed(pcon->lim));
    EXPECT_EQ(pcon->lim.cnodes, 30000u);
    EXPECT_EQ(pcon->lim.cmoveMate, 3);
    EXPECT_EQ(pcon->lim.tmThem, 0);
    // The other side's clock alone: a timed search with no time of its own.
    VGo(pcon, "go think wtime 500 binc 100");
    EXPECT_EQ(pcon->lim.cnodes, 0u);
    EXPECT_EQ(pcon->lim.tmUs, 0);
    EXPECT_EQ(pcon->lim.tmInc, 0);
    EXPECT_EQ(pcon->lim.tmThem, 500);
    pcon->tmStart = 1000;
    VSetTime(pcon);
    EXPECT_EQ(pcon->tmEnd, 1000u);
    EXPECT_EQ(pcon->tmExtra, 0u);
    // The modes, and the root moves: the legal ones named, each once.
    VGo(pcon, "go infinite searchmoves e8e7 e8d8 e8e7 e1e2");
    EXPECT_EQ(pcon->lim.fInfinite, 1);
    EXPECT_EQ(pcon->lim.fPonder, 0);
    EXPECT_EQ(pcon->lim.ccmRootOnly, 2);
    VGo(pcon, "go ponder wtime 1000 btime 1000");
    EXPECT_EQ(pcon->lim.fInfinite, 0);
    EXPECT_EQ(pcon->lim.fPonder, 1);
    EXPECT_EQ(pcon->lim.ccmRootOnly, 0);
}

// ponderhit: a normal think from here on, its budget counted from the start
// of the pondering search; without a pondering search nothing changes.
TEST_F(UciEngine, PonderHitCountsFromTheStartOfPondering) {
    VGo(pcon, "go ponder wtime 60000 btime 60000");  // sudden death: a sixtieth, 1000 ms
    pcon->tmStart = 123456;
    pcon->tmEnd = 0;
    pcon->smode = smodeAnalyze;
    EXPECT_EQ(FPrUciPonderHit(pcon), 0);
    EXPECT_EQ(pcon->tmEnd, 0u);
    pcon->smode = smodePonder;
    EXPECT_EQ(FPrUciPonderHit(pcon), 1);
    EXPECT_EQ(pcon->smode, smodeThink);
    EXPECT_EQ(pcon->tmEnd, 123456u + 1000u);
}

// What a UCI think reports: each "info depth D [multipv K] score ..." line
// as its depth, line number (1 when the search shows one), first move and
// node count; and the move of "bestmove".
struct PVINFO {
    int ply;
    int ipv;
    std::string szMove;
    unsigned long long cnode;
};

struct UCITHINK {
    std::string szOut;  // all of it
    std::vector<PVINFO> rgpvinfo;
    int plyLast = 0;  // the depth of the last "info depth" line (the totals)
    std::string szBestMove;
};

UCITHINK UciThinkOf(const std::string& szOut) {
    UCITHINK ut;
    ut.szOut = szOut;
    std::istringstream is(szOut);
    for (std::string sz; std::getline(is, sz);) {
        char szMove[16];
        int ply;
        if (std::sscanf(sz.c_str(), "bestmove %15s", szMove) == 1)
            ut.szBestMove = szMove;
        if (std::sscanf(sz.c_str(), "info depth %d", &ply) != 1)
            continue;
        ut.plyLast = ply;
        const char* szScore = std::strstr(sz.c_str(), " score ");
        const char* szPv = std::strstr(sz.c_str(), " pv ");
        const char* szNodes = std::strstr(sz.c_str(), " nodes ");
        if (szScore == nullptr || szPv == nullptr || szNodes == nullptr)
            continue;
        PVINFO pvinfo{ply, 1, "", 0};
        const char* szMulti = std::strstr(sz.c_str(), " multipv ");
        if (szMulti != nullptr)
            std::sscanf(szMulti, " multipv %d", &pvinfo.ipv);
        std::sscanf(szNodes, " nodes %llu", &pvinfo.cnode);
        std::sscanf(szPv, " pv %15s", szMove);
        pvinfo.szMove = szMove;
        ut.rgpvinfo.push_back(pvinfo);
    }
    return ut;
}

class UciLines : public UciEngine {
protected:
    void TearDown() override {
        FPrSetting(pcon, "multipv", "1", 0);
        UciEngine::TearDown();
    }
    // A UCI think of the position on the "go" line, from an empty table.
    UCITHINK UtGo(const char* szFen, const char* szGo) {
        SetUpFen(szFen);
        VClearHashe();
        seqSearch = 0;
        pcon->fPost = 1;
        testing::internal::CaptureStdout();
        VGo(pcon, szGo);
        VThinkUci(pcon);
        return UciThinkOf(testing::internal::GetCapturedStdout());
    }
};

// Asked for more lines than the root has legal moves (the king of this
// position has three), a search is the one of a line for each move, node
// for node: no line is searched with no move left to it.
TEST_F(UciLines, MultiPvIsHeldToTheLegalMoves) {
    const char* szFen = "7k/8/8/8/8/8/8/K7 w - - 0 1";
    FPrSetting(pcon, "multipv", "3", 0);
    const UCITHINK utThree = UtGo(szFen, "go think depth 3");
    FPrSetting(pcon, "multipv", "5", 0);
    const UCITHINK utFive = UtGo(szFen, "go think depth 3");
    ASSERT_FALSE(utThree.rgpvinfo.empty());
    EXPECT_EQ(utFive.rgpvinfo.back().ipv, 3);
    EXPECT_EQ(utFive.plyLast, 3);
    // The same lines, the totals with their node count among them.
    const auto SzWithoutTimes = [](const std::string& sz) {
        return std::regex_replace(sz, std::regex(" (time|nps) \\d+"), "");
    };
    EXPECT_EQ(SzWithoutTimes(utFive.szOut), SzWithoutTimes(utThree.szOut));
}

// A search of three lines that the node limit stops in the middle of a
// depth, here in the last line of the third, answers with the line written
// first at the last depth it completed: no unfinished line has a say.
TEST_F(UciLines, AStopInALaterLinePlaysTheFirstLineShown) {
    FPrSetting(pcon, "multipv", "3", 0);
    const UCITHINK utDepth = UtGo(szSTARTFEN, "go think depth 3");
    std::string szShown;  // the first line of depth 2
    std::string szLast;   // the last line of depth 3
    unsigned long long cnodeDepth = 0;  // depth 3 complete
    for (const PVINFO& pvinfo : utDepth.rgpvinfo) {
        if (pvinfo.ply == 2 && pvinfo.ipv == 1 && szShown.empty())
            szShown = pvinfo.szMove;
        if (pvinfo.ply == 3 && pvinfo.ipv == 3) {
            szLast = pvinfo.szMove;
            cnodeDepth = pvinfo.cnode;
        }
    }
    ASSERT_NE(cnodeDepth, 0u);
    ASSERT_NE(szShown, szLast);  // an answer from the unfinished line would show
    const std::string szGo = "go think nodes " + std::to_string(cnodeDepth - 1);
    const UCITHINK ut = UtGo(szSTARTFEN, szGo.c_str());
    EXPECT_EQ(ut.plyLast, 3);
    EXPECT_EQ(ut.szBestMove, szShown);
}

// "go mate 2" ends on a mate in two moves or fewer, or after four
// iterations: here the third finds a mate in three (the checks are
// searched deeper), and the search goes on to the fourth.
TEST_F(UciLines, GoMateDoesNotStopOnALongerMate) {
    const char* szFen = "5rk1/5Npp/8/8/8/1Q6/6PP/6K1 w - - 0 1";
    UCITHINK ut = UtGo(szFen, "go think mate 2");
    EXPECT_NE(ut.szOut.find("info depth 3 score mate 3 "), std::string::npos) << ut.szOut;
    EXPECT_EQ(ut.plyLast, 4);
    EXPECT_EQ(ut.szBestMove, "f7h6");
    // Asked for that mate, it stops there.
    ut = UtGo(szFen, "go think mate 3");
    EXPECT_EQ(ut.plyLast, 3);
}

// The thinking lines of a UCI think and of an xboard think of the same
// position to the same depth: the same depths, scores and nodes, and the
// same move.
TEST_F(UciEngine, TheSameSearchAsXboard) {
    const char* const rgszFen[] = {
        szSTARTFEN,
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "8/2k5/8/3P4/8/8/5K2/8 w - - 0 1",
    };
    for (const char* szFen : rgszFen) {
        SCOPED_TRACE(szFen);
        fUci = 0;
        const std::string szXboard = SzThink(szFen, 5);
        fUci = 1;
        VClearHashe();
        SetUpFen(szFen);
        pcon->fPost = 1;
        testing::internal::CaptureStdout();
        VGo(pcon, "go think wtime 1000000000 btime 1000000000 depth 5");
        VThinkUci(pcon);
        const std::string szUci = testing::internal::GetCapturedStdout();
        // "D S T N pv" against "info depth D score cp S ... nodes N".
        VS rgszX;
        VS rgszU;
        std::string szMoveX;
        std::string szMoveU;
        std::istringstream isX(szXboard);
        for (std::string sz; std::getline(isX, sz);) {
            int ply, val;
            unsigned long tm;
            unsigned long long cnode;
            char szMove[16];
            if (std::sscanf(sz.c_str(), "%d %d %lu %llu", &ply, &val, &tm, &cnode) == 4)
                rgszX.push_back(std::to_string(ply) + " " + std::to_string(val) + " " + std::to_string(cnode));
            else if (std::sscanf(sz.c_str(), "move %15s", szMove) == 1)
                szMoveX = szMove;
        }
        std::istringstream isU(szUci);
        for (std::string sz; std::getline(isU, sz);) {
            int ply, val;
            unsigned long long cnode;
            char szMove[16];
            const char* szNodes = std::strstr(sz.c_str(), " nodes ");
            if (std::sscanf(sz.c_str(), "info depth %d score cp %d", &ply, &val) == 2 && szNodes != nullptr &&
                std::sscanf(szNodes, " nodes %llu", &cnode) == 1)
                rgszU.push_back(std::to_string(ply) + " " + std::to_string(val) + " " + std::to_string(cnode));
            else if (std::sscanf(sz.c_str(), "bestmove %15s", szMove) == 1)
                szMoveU = szMove;
        }
        EXPECT_FALSE(rgszX.empty());
        EXPECT_EQ(rgszU, rgszX) << szXboard << szUci;
        EXPECT_EQ(szMoveU, szMoveX);
        EXPECT_EQ(pcon->game.ccm, 0);  // the UCI think enters no move
    }
}

}  // namespace
