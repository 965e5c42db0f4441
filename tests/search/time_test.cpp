// time_test.cpp: the time budget of a think for each kind of time control.
#include "tests/search/engine_fixture.h"

struct TIMECASE {
    int cMoves, tmBase, tmInc;  // the time control
    int tmClock;                // the engine's clock
    int ccmPlayed;              // plies since set-up (from move 1)
    TM tmTarget, tmReserve;
};

void ExpectBudget(CON* pcon, const TIMECASE& c) {
    ASSERT_EQ(FInitCon(pcon, szSTARTFEN), 1);
    pcon->game.ccm = c.ccmPlayed;
    VSetTimeControl(pcon, c.cMoves, c.tmBase, c.tmInc);
    VSetThinkLimits(pcon, c.tmClock, 0);
    pcon->tmStart = 4000000000u;  // near the wrap of the tick counter
    VSetTime(pcon);
    EXPECT_EQ(static_cast<TM>(pcon->tmEnd - pcon->tmStart), c.tmTarget)
        << c.cMoves << ' ' << c.tmBase << ' ' << c.tmInc << ' ' << c.tmClock;
    EXPECT_EQ(pcon->tmExtra, c.tmReserve)
        << c.cMoves << ' ' << c.tmBase << ' ' << c.tmInc << ' ' << c.tmClock;
    pcon->game.ccm = 0;
}

TEST_F(EngineTest, TimeBudgets) {
    const TIMECASE rgcase[] = {
        {1, 5000, 0, 100000, 0, 4500, 0},             // st 5: a tenth kept in hand
        {1, 60000, 0, 60000, 0, 59000, 0},            // st 60: at most a second kept
        {1, 0, 0, 60000, 0, 0, 0},                    // nothing to keep
        {40, 300000, 0, 300000, 0, 9090, 27270},      // 40 moves in 5 minutes, move 1
        {40, 300000, 0, 300000, 78, 80000, 70000},    // move 40 of the period
        {40, 300000, 0, 300000, 80, 9090, 27270},     // the next period begins
        {0, 120000, 12000, 120000, 10, 14400, 43200}, // 12 s increment
        {0, 60000, 2000, 10000, 10, 1000, 0},         // the floor of half the increment
        {0, 60000, 0, 60000, 0, 1000, 3000},          // sudden death
        {0, 60000, 0, 60001, 0, 1500, 4500},
        {0, 60000, 0, 599999, 0, 14999, 44997},
        {0, 60000, 0, 600000, 0, 20000, 60000},
        {0, 60000, 0, 19999, 0, 333, 0},
        {0, 60000, 0, 0, 0, 0, 0},
        {0, 60000, 0, -500, 0, 0, 0},                 // a clock below zero has nothing left
        {40, 300000, 0, -500, 0, 0, 0},
        {0, 60000, 2000, -500, 0, 0, 0},
    };
    for (const TIMECASE& c : rgcase)
        ExpectBudget(pcon, c);
}

// Whoever sends them, negative values of a control mean none and absurd ones
// are held to what a game can use: the budget is what the other values
// imply, here with 30 s on the clock.
TEST_F(EngineTest, TimeBudgetsOfNegativeAndAbsurdValues) {
    const TIMECASE rgcase[] = {
        {0, 0, -1000, 30000, 0, 500, 1500},            // level 0 0 -1: no increment
        {-5, 300000, 0, 30000, 0, 500, 1500},          // level -5 5 0: the whole game
        {2147483647, 300000, 0, 30000, 0, 500, 1500},  // more moves than a game holds
        {1025, 300000, 0, 30000, 0, 500, 1500},
        {1024, 300000, 0, 30000, 0, 38, 114},          // a period the game can finish
        {1, -5000, 0, 30000, 0, 0, 0},                 // st below zero
        {1, 2147483647, 0, 30000, 0, 604799000, 0},    // st of weeks: one week
        {0, 0, 2147483647, 30000, 0, 15000, 0},        // an increment of weeks
        {40, 300000, 0, 2147483647, 0, 18327272, 54981816},  // a clock of weeks
    };
    for (const TIMECASE& c : rgcase)
        ExpectBudget(pcon, c);
}

// The count of moves of a control chooses its kind, as the budget for the
// same base and the same clock shows: one move is a time per move, whatever
// the clock; none is the whole game on the clock; more is a period of that
// many moves, whose target grows as the period's moves run out.
TEST_F(EngineTest, TimeControlKinds) {
    const TIMECASE rgcase[] = {
        {1, 60000, 0, 60000, 0, 59000, 0},   // a minute a move
        {1, 60000, 0, 5000, 0, 59000, 0},    // ... with little on the clock
        {0, 60000, 0, 60000, 0, 1000, 3000}, // a minute a game
        {40, 60000, 0, 60000, 0, 1818, 5454}, // 40 moves in a minute, move 1
        {2, 60000, 0, 60000, 0, 13333, 16667}, // two moves in a minute
        {2, 60000, 0, 60000, 2, 16000, 14000}, // ... its last move
    };
    for (const TIMECASE& c : rgcase)
        ExpectBudget(pcon, c);
}

// Move Overhead is kept back from the clock and from the time per move,
// none below zero, and from nothing else (the increment is the interface's):
// the budget with it is the budget of a clock, or a time per move, that much
// shorter, under every kind of control.
TEST_F(EngineTest, MoveOverheadIsKeptBackFromTheClockAndTheTimePerMove) {
    const TIMECASE rgcase[] = {
        {1, 5000, 0, 100000, 0, 0, 0},      {40, 300000, 0, 300000, 78, 0, 0},
        {0, 120000, 12000, 120000, 10, 0, 0}, {0, 60000, 0, 60000, 0, 0, 0},
        {0, 60000, 0, 150, 0, 0, 0},         {1, 150, 0, 60000, 0, 0, 0},
    };
    const int tmOverhead = 200;
    for (const TIMECASE& c : rgcase) {
        ASSERT_EQ(FInitCon(pcon, szSTARTFEN), 1);
        pcon->game.ccm = c.ccmPlayed;
        pcon->tmStart = 1000;
        VSetTimeControl(pcon, c.cMoves, c.cMoves == 1 ? c.tmBase - tmOverhead : c.tmBase, c.tmInc);
        VSetThinkLimits(pcon, c.tmClock - tmOverhead, 0);
        VSetTime(pcon);
        const TM tmEnd = pcon->tmEnd;
        const TM tmExtra = pcon->tmExtra;
        pcon->tmMoveOverhead = tmOverhead;
        VSetTimeControl(pcon, c.cMoves, c.tmBase, c.tmInc);
        VSetThinkLimits(pcon, c.tmClock, 0);
        pcon->tmMoveOverhead = 0;
        EXPECT_EQ(pcon->lim.tmOverhead, tmOverhead);
        VSetTime(pcon);
        EXPECT_EQ(pcon->tmEnd, tmEnd) << c.cMoves << ' ' << c.tmBase << ' ' << c.tmClock;
        EXPECT_EQ(pcon->tmExtra, tmExtra) << c.cMoves << ' ' << c.tmBase << ' ' << c.tmClock;
        pcon->game.ccm = 0;
    }
}

// With a clock and a time per move both ("go wtime .. movetime .."), the
// search ends at the sooner of the two budgets: the clock's target and
// reserve, cut where the time per move ends.
TEST_F(EngineTest, AClockAndATimePerMoveGiveTheSoonerBudget) {
    const struct {
        int tmClock, tmMove;
        TM tmTarget, tmReserve;
    } rgcase[] = {
        {200, 100000, 3, 0},           // the clock's: 200 ms
        {600000, 1000, 900, 0},        // the time per move's
        {600000, 50000, 20000, 29000}, // the clock's target, its reserve cut at 49 s
        {600000, 100000, 20000, 60000},
    };
    SetUpFen(szSTARTFEN);
    for (const auto& c : rgcase) {
        VResetLimits(pcon);
        pcon->lim.tmUs = c.tmClock;
        pcon->lim.tmMove = c.tmMove;
        pcon->tmStart = 1000;
        VSetTime(pcon);
        EXPECT_EQ(pcon->tmEnd - pcon->tmStart, c.tmTarget) << c.tmClock << ' ' << c.tmMove;
        EXPECT_EQ(pcon->tmExtra, c.tmReserve) << c.tmClock << ' ' << c.tmMove;
    }
}
