// perft.h: counting the leaves of the legal-move tree, for checking the move
// generator and make/unmake (the perft tool and the tests use it).
#pragma once

#include <cstdint>

#include "position/position.h"

// Leaves of the legal-move tree of depth plyDepth below entry pste.
std::uint64_t CnodePerft(CON* pcon, STE* pste, int plyDepth);

// Sets up the engine's static tables once (attack tables and keys).
void VInitPositionTables();
