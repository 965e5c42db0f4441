// prot_e_test.cpp: the engine's side of a UCI session without a thread: a
// position received against the game the engine keeps (and its table), the
// time control that "go" sets, and the ponder hit's budget; and a UCI think
// to a depth against the xboard think of the same position.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine_thread/ethread.h"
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

GOLIMITS LimNone() { return GOLIMITS{-1, -1, -1, -1, -1, -1, -1, -1, -1}; }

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
        GOLIMITS lim = LimNone();
        lim.tmWhite = lim.tmBlack = static_cast<int>(tmClock);
        lim.cmovesToGo = c.cmovesToGo;
        int tmUs;
        int tmThem;
        VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
        EXPECT_EQ(pcon->tck, tckCONV) << c.ccmPlayed << ' ' << c.cmovesToGo;
        pcon->tmUs = tmUs;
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
    GOLIMITS lim = LimNone();
    lim.tmWhite = static_cast<int>(tmClock);
    lim.cmovesToGo = 1000;
    int tmUs;
    int tmThem;
    VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
    EXPECT_EQ(pcon->tck, tckINC);
}

TEST_F(UciEngine, GoLimitsOfTheSideToMove) {
    int tmUs;
    int tmThem;
    GOLIMITS lim = LimNone();
    lim.tmWhite = 90000;
    lim.tmBlack = 30000;
    lim.tmIncWhite = 1000;
    lim.tmIncBlack = 2000;
    lim.plyDepth = 6;
    SetUpFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
    EXPECT_EQ(tmUs, 30000);
    EXPECT_EQ(tmThem, 90000);
    EXPECT_EQ(pcon->tck, tckINC);
    EXPECT_EQ(pcon->tmInc, 2000);
    EXPECT_EQ(pcon->plyMax, 6);
    lim.tmMove = 700;  // a time per move wins over the clocks
    VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
    EXPECT_EQ(pcon->tck, tckFIXED);
    EXPECT_EQ(pcon->tmTc, 700);
    lim = LimNone();  // no limit but the depth, if any: no clock
    lim.cnodes = 30000;
    lim.cmoveMate = 3;
    VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
    EXPECT_EQ(pcon->tck, tckNONE);
    EXPECT_EQ(pcon->plyMax, 0);
    EXPECT_EQ(pcon->cnodeMax, 30000u);
    EXPECT_EQ(pcon->cmoveMate, 3);
    EXPECT_EQ(tmUs, 0);
    // The other side's clock alone: a timed search with no time of its own.
    lim = LimNone();
    lim.tmWhite = 500;
    VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
    EXPECT_EQ(pcon->tck, tckINC);
    EXPECT_EQ(pcon->cnodeMax, 0u);
    EXPECT_EQ(tmUs, 0);
    EXPECT_EQ(tmThem, 500);
    pcon->tmUs = tmUs;
    pcon->tmStart = 1000;
    VSetTime(pcon);
    EXPECT_EQ(pcon->tmEnd, 1000u);
    EXPECT_EQ(pcon->tmExtra, 0u);
}

// ponderhit: a normal think from here on, its budget counted from the start
// of the pondering search; without a pondering search nothing changes.
TEST_F(UciEngine, PonderHitCountsFromTheStartOfPondering) {
    GOLIMITS lim = LimNone();
    lim.tmWhite = lim.tmBlack = 60000;  // sudden death: a sixtieth, 1000 ms
    int tmUs;
    int tmThem;
    VPrSetGoLimits(pcon, &lim, &tmUs, &tmThem);
    pcon->tmUs = tmUs;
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
        pcon->plyMax = 5;
        pcon->fPost = 1;
        testing::internal::CaptureStdout();
        VThinkUci(pcon, smodeThink, 1000000000, 1000000000);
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
