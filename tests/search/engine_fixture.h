// engine_fixture.h: the chess machinery set up as start-up does, for the
// evaluation and search tests (no engine thread: the search's poll is idle).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "frontend/winboard.h"
#include "position/makemove.h"
#include "position/perft.h"
#include "position/position.h"
#include "search/search.h"

class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VInitPositionTables();
        testing::internal::CaptureStdout();
        FInitHashe(&conMain, 1 << 20);
        FInitHashp(&conMain, 1 << 16);
        testing::internal::GetCapturedStdout();
    }

    void SetUp() override {
        VClearHashe();
        pcon->fPost = 0;
        pcon->fPonder = 0;
        pcon->fUseBook = 0;
        pcon->fResign = 1;
        pcon->fDrawOffered = 0;
        pcon->plyMax = 0;
        pcon->smode = smodeIdle;
        VSetTimeControl(pcon, 1, 1000000000, 0);
        iProtover = 2;
    }

    CON* pcon = &conMain;
    STE* Root() { return &pcon->rgste[0]; }

    void SetUpFen(const char* szFen) { ASSERT_EQ(FInitCon(pcon, szFen), 1) << szFen; }

    // Static evaluation of a FEN with a window that never cuts it short.
    VAL ValEvalFen(const char* szFen) {
        EXPECT_EQ(FInitCon(pcon, szFen), 1) << szFen;
        Root()->valAlpha = -valINFINITY;
        Root()->valBeta = valINFINITY;
        return ValEval(pcon, Root());
    }

    // Everything a think writes, with the depth limit given.
    std::string SzThink(const char* szFen, int plyMax, bool fPost = true) {
        EXPECT_EQ(FInitCon(pcon, szFen), 1) << szFen;
        pcon->plyMax = plyMax;
        pcon->fPost = fPost;
        testing::internal::CaptureStdout();
        VThink(pcon, 1000000000, 1000000000);
        return testing::internal::GetCapturedStdout();
    }

    // A search of the root to the given depth with the full window.
    VAL ValSearchRoot(int plyDepth) {
        pcon->smode = smodeAnalyze;
        pcon->fAbort = pcon->fTimeout = 0;
        pcon->cnode = 0;
        pcon->cnodePoll = cnodePOLL;
        pcon->plyIter = plyDepth + 1;
        for (STE& ste : pcon->rgste)
            ste.cmPvPrev = cmNIL;
        Root()->valAlpha = -valINFINITY;
        Root()->valBeta = valINFINITY;
        Root()->plyDepth = plyDepth;
        Root()->ccmPv = 0;
        const VAL val = ValSearch(pcon, Root());
        pcon->smode = smodeIdle;
        return val;
    }
};
