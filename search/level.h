// level.h: playing at a chosen strength (an Elo number) for people. A level
// searches a few lines (the MultiPV machinery) to a depth and a node budget
// that grow with the level, and picks one of them at random, weighted by
// its score, more widely the lower the level; the lowest levels now and
// then choose a move as a careless player does, by what it looks like
// right after it. Its answer takes a share of the time it may use, as a
// person's would. The choices come from a generator seeded per position
// from the level's seed, so that a seed gives the same moves every time.
// With the limit off nothing here acts: the search is the full one.
#pragma once

#include <cstdint>

#include "position/position.h"

// The range of levels: a beginner's to the strongest the calibration
// supports (tools/calibrate.py measures them against Stockfish's scale).
inline constexpr int eloLEVELMIN = 600;
inline constexpr int eloLEVELMAX = 1800;

// The level a limited engine plays at when none is set.
inline constexpr int eloLEVELDEFAULT = 1500;

// The settings (engine thread, or start-up before it runs), from the next
// search on. fLimit: play at the level instead of full strength; elo: the
// level (held to the range). uSeed 0: a seed drawn from the clock when a
// level first plays.
void VSetLevelLimit(int fLimit);
void VSetLevelElo(int elo);
void VSetStrength(int fLimit, int elo);  // both
void VSetLevelSeed(std::uint32_t uSeed);
bool FLevelOn();

// What a level asks of the search at each depth of a pass (interpolated
// between the rows of its table); for the tests and the tools.
struct LEVELPLAN {
    std::int32_t plyDepth10;  // deepest iteration, in tenths (a fraction: the
                              // next iteration with that chance)
    std::uint64_t cnode;      // node budget, 0: none
    std::int32_t cpvl;        // lines searched
    VAL valTemper;            // weight of a line: exp(-(best - val) / valTemper)
    std::int32_t pmilCareless;  // chance of a careless choice, per mille
};
LEVELPLAN LevelPlanOfElo(int elo);

// The hooks of the think driver. VLevelStartPass at the start of a pass:
// with a level on, in a think for a move, it sets the lines, the node
// budget and the depth of the pass. FLevelDeepEnough after each iteration:
// the pass has reached its level's depth. FLevelMove once the search has
// ended: replaces the root's variation by the level's choice (one move),
// *pval by its score, and waits the level's reply time, taking commands as
// the search does; false when a command ended the think meanwhile.
void VLevelStartPass(CON* pcon);
bool FLevelDeepEnough(const CON* pcon);
bool FLevelMove(CON* pcon, VAL* pval);
// The reply time the last level's search planned (0: none), from its start:
// its move comes no sooner, unless the clock or a command ended the search.
TM TmLevelReply();
