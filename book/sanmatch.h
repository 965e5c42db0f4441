// sanmatch.h: what the book compiler asks of the position on its board: the
// legal move that a SAN token names, and the full key of a position just
// made, both without generating the legal list.
#pragma once

#include "position/position.h"

// The legal move of the entry whose SAN text, as VCmToSan and VSanToSz write
// it, is exactly szToken; null when there is none. The entry's co, isqEp, cf
// and fInCheck must be those of the position on the board, and the sides of
// the two entries after it set; its move list and those two entries are
// overwritten. The board is as before afterwards.
const CM* PcmMatchSan(CON* pcon, STE* pste, const char* szToken);

// The full key of the entry's position, as HashkFull gives it: the position
// key with the castling rights, and the en-passant file when an en-passant
// capture is legal. The entry after it is overwritten; the entry's move list
// is not touched.
HASHK HashkFullOfEntry(CON* pcon, STE* pste);
