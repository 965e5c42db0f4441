// perft.h: counting the leaves of the legal-move tree, for checking the move
// generator, the legality module and make/unmake (the perft tool and the
// tests use it).
#pragma once

#include <cstdint>

#include "position/position.h"

// Leaves of the legal-move tree of depth plyDepth below entry pste, with the
// engine's full generator at every node and the legality module's checks and
// pins choosing its legal moves; the last ply is counted, not played. It
// sets the entries' check flags itself.
std::uint64_t CnodePerft(CON* pcon, STE* pste, int plyDepth);

// The same count with the engine's legal generator, make and unmake of every
// move at every node: slower, and a check of make and unmake as well. The
// entry's check flag must be set.
std::uint64_t CnodePerftMakeAll(CON* pcon, STE* pste, int plyDepth);

// Sets up the engine's static tables once (attack tables and keys).
void VInitPositionTables();
