// eval.h: static evaluation and the pawn-structure term with its cache.
#pragma once

#include <cstdint>

#include "position/position.h"

struct HASHP {  // pawn-cache entry (counts 16 bytes)
    HASHK hashkPawn;
    VAL val;  // pawn-structure term from white's point of view
};

VAL ValEval(CON* pcon, STE* pste);
void VInitMiddlegamePawnTable();

int FInitHashp(CON* pcon, std::int32_t cbMax);
void VClearHashp();
VAL ValPawns(CON* pcon, STE* pste);
// Starts fetching the cache entry of a pawn key into the cache (changes
// nothing).
void VPrefetchHashp(HASHK hashkPawn);
// The most that the pawn-structure term takes off a side for one pawn (an
// isolated doubled pawn); no pawn ever adds to it.
inline constexpr VAL valPAWNWORST = 12;

// Number of pawn-cache entries (for tests and the size comment).
std::uint32_t ChashpSize();
