// perft.h: counting the leaves of the legal-move tree, for checking the move
// generator and make/unmake (the perft tool and the tests use it).
#pragma once

#include <cstdint>

#include "position/position.h"

// Leaves of the legal-move tree of depth plyDepth below entry pste, with the
// engine's generator, legality test, make and unmake at every node.
std::uint64_t CnodePerft(CON* pcon, STE* pste, int plyDepth);

// The same count, found faster: checks and pins are computed once per node
// and only legal moves produced; the last ply is counted, not played.
std::uint64_t CnodePerftFast(CON* pcon, STE* pste, int plyDepth);

// The legal moves of the entry, as VGenLegalMoves places them (from the
// entry's pcmFirst; the next entry's pcmFirst ends the list), produced the
// way CnodePerftFast does. The same moves, in another order.
void VGenLegalMovesFast(CON* pcon, STE* pste);

// Sets up the engine's static tables once (attack tables and keys).
void VInitPositionTables();
