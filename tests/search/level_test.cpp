// Levels (search/level.cpp): a level's moves are legal and its reply time
// keeps within the clock's budget, a seed gives the same game again, and a
// low level chooses worse moves than a high one. The searches are the
// levels' own node and depth budgets; nothing here depends on the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "search/level.h"

namespace {

// Middle games and endings with a clear best move or two, and room to go
// wrong.
const char* const rgszLevelFen[] = {
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnb1kbnr/pppp1ppp/8/4p3/4P2q/2N5/PPPP1PPP/R1BQKBNR w KQkq - 2 3",
    "r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 2 5",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
};

class LevelTest : public EngineTest {
protected:
    void TearDown() override {
        VSetStrength(0, eloLEVELMAX);
        VSetLevelSeed(0);
    }

    // The level's move in the position, played by a think as under xboard.
    std::string SzLevelMove(const char* szFen, int elo, std::uint32_t uSeed) {
        SetUpFen(szFen);
        VSetStrength(1, elo);
        VSetLevelSeed(uSeed);
        testing::internal::CaptureStdout();
        VThink(pcon, 1000000000, 1000000000);
        const std::string sz = testing::internal::GetCapturedStdout();
        const std::size_t ich = sz.find("move ");
        return ich == std::string::npos ? "" : sz.substr(ich + 5, sz.find('\n', ich) - ich - 5);
    }

    // The moves of a game from the start, both sides at the level.
    std::vector<std::string> Game(int elo, std::uint32_t uSeed, int cply) {
        VClearHashe();
        SetUpFen(szSTARTFEN);
        VSetStrength(1, elo);
        VSetLevelSeed(uSeed);
        std::vector<std::string> rgsz;
        for (int ply = 0; ply < cply; ply++) {
            testing::internal::CaptureStdout();
            VThink(pcon, 1000000000, 1000000000);
            testing::internal::GetCapturedStdout();
            if (pcon->game.ccm != ply + 1)
                break;
            char sz[8];
            VCmToSz(&pcon->game.argcm[ply], sz);
            rgsz.emplace_back(sz);
        }
        return rgsz;
    }

    // The game's moves from the start.
    void SetUpLine(const std::vector<std::string>& rgszLine) {
        SetUpFen(szSTARTFEN);
        for (const std::string& sz : rgszLine)
            ASSERT_EQ(FAdvance(pcon, sz.c_str()), 1) << sz;
    }

    std::string SzLevelMoveAfter(const std::vector<std::string>& rgszLine, int elo, std::uint32_t uSeed) {
        VClearHashe();
        SetUpLine(rgszLine);
        VSetStrength(1, elo);
        VSetLevelSeed(uSeed);
        testing::internal::CaptureStdout();
        VThink(pcon, 1000000000, 1000000000);
        testing::internal::GetCapturedStdout();
        char sz[8] = "";
        if (pcon->game.ccm == static_cast<int>(rgszLine.size()) + 1)
            VCmToSz(&pcon->game.argcm[rgszLine.size()], sz);
        return sz;
    }

    // The move of a full search to the depth.
    std::string SzBestAfter(const std::vector<std::string>& rgszLine, int plyMax) {
        VSetStrength(0, eloLEVELMAX);
        VClearHashe();
        SetUpLine(rgszLine);
        pcon->plyMax = plyMax;
        testing::internal::CaptureStdout();
        VThink(pcon, 1000000000, 1000000000);
        testing::internal::GetCapturedStdout();
        pcon->plyMax = 0;
        char sz[8] = "";
        if (pcon->game.ccm == static_cast<int>(rgszLine.size()) + 1)
            VCmToSz(&pcon->game.argcm[rgszLine.size()], sz);
        return sz;
    }
};

bool FLegalIn(CON* pcon, const char* szFen, const std::string& szMove) {
    FInitCon(pcon, szFen);
    STE* psteRoot = &pcon->rgste[0];
    VGenLegalMoves(pcon, psteRoot);
    for (const CM* pcm = psteRoot->pcmFirst; pcm < (psteRoot + 1)->pcmFirst; pcm++) {
        char sz[8];
        VCmToSz(pcm, sz);
        if (szMove == sz)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(LevelTest, MovesAreLegalAndTheReplyKeepsWithinTheBudget) {
    for (int elo : {eloLEVELMIN, 1100, 1400, 1700}) {
        for (const char* szFen : rgszLevelFen) {
            if (elo == 1700 && szFen != rgszLevelFen[0] && szFen != rgszLevelFen[4])
                continue;  // a deep search: two positions
            const std::string szMove = SzLevelMove(szFen, elo, 11);
            EXPECT_TRUE(FLegalIn(pcon, szFen, szMove)) << elo << " " << szFen << ": " << szMove;
        }
    }
    // The reply time: a share of what the clock allows a level's move (a
    // twentieth of the clock and the increment, at most half the clock).
    struct CLOCK {
        int tmUs;
        int tmInc;
        TM tmMax;
    };
    for (const CLOCK& clock : {CLOCK{6000, 0, 300}, CLOCK{50, 100, 25}, CLOCK{600000, 2000, 12000}}) {
        VSetTimeControl(pcon, 0, 0, clock.tmInc);
        for (std::uint32_t uSeed = 1; uSeed <= 12; uSeed++) {
            SetUpFen(rgszLevelFen[uSeed % 12]);
            VSetStrength(1, 1000);
            VSetLevelSeed(uSeed);
            testing::internal::CaptureStdout();
            VThink(pcon, clock.tmUs, clock.tmUs);
            testing::internal::GetCapturedStdout();
            EXPECT_GT(TmLevelReply(), 0U) << clock.tmUs;
            EXPECT_LE(TmLevelReply(), clock.tmMax) << clock.tmUs;
        }
    }
}

TEST_F(LevelTest, TheSameSeedPlaysTheSameGame) {
    const std::vector<std::string> rgszFirst = Game(900, 5, 30);
    ASSERT_EQ(rgszFirst.size(), 30U);
    EXPECT_EQ(Game(900, 5, 30), rgszFirst);
    EXPECT_NE(Game(900, 6, 30), rgszFirst);
}

TEST_F(LevelTest, ALowLevelChoosesWorseMovesThanAHighOne) {
    // The positions of two games of a middle level, and the set ones.
    std::vector<std::vector<std::string>> rgrgszLine;
    for (std::uint32_t uSeed : {1U, 2U}) {
        const std::vector<std::string> rgszGame = Game(1100, uSeed, 70);
        for (std::size_t ply = 8; ply < rgszGame.size(); ply += 2)
            rgrgszLine.emplace_back(rgszGame.begin(), rgszGame.begin() + static_cast<long>(ply));
    }
    // How often each level plays the move a full search of depth 5 plays.
    int rgcSame[2] = {0, 0};
    const int rgelo[2] = {eloLEVELMIN, 1400};
    for (const std::vector<std::string>& rgszLine : rgrgszLine) {
        const std::string szBest = SzBestAfter(rgszLine, 5);
        for (int ielo = 0; ielo < 2; ielo++)
            rgcSame[ielo] += SzLevelMoveAfter(rgszLine, rgelo[ielo], 3) == szBest;
    }
    EXPECT_LT(rgcSame[0] + static_cast<int>(rgrgszLine.size()) / 10, rgcSame[1]) << rgcSame[0] << " " << rgcSame[1];
}

TEST_F(LevelTest, PlansGrowWithTheLevel) {
    LEVELPLAN planLast = LevelPlanOfElo(eloLEVELMIN);
    for (int elo = eloLEVELMIN + 50; elo <= eloLEVELMAX; elo += 50) {
        const LEVELPLAN plan = LevelPlanOfElo(elo);
        EXPECT_GE(plan.plyDepth10, planLast.plyDepth10) << elo;
        EXPECT_GE(plan.cnode, planLast.cnode) << elo;
        EXPECT_LE(plan.valTemper, planLast.valTemper) << elo;
        EXPECT_LE(plan.pmilCareless, planLast.pmilCareless) << elo;
        planLast = plan;
    }
}
