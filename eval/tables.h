// tables.h (eval): piece-square tables, written for white with rank 8 on top
// as a reader sees the board, turned into 0x88 tables for both colours.
#pragma once

#include <array>

#include "position/position.h"

using PST = std::array<VAL, csqBOARD>;
using BOARD64 = std::array<VAL, crankBOARD * cfileBOARD>;  // rank 8 first, files a to h

// The 0x88 table of one colour; black's is white's mirrored top to bottom.
constexpr PST PstFromBoard(const BOARD64& board, int co) {
    // The braces zero the whole table: the loops below write just the 64 squares on the board, so
    // the off-board half of each 0x88 rank keeps 0.
    PST pst{};
    for (int rank = rank1; rank <= rank8; rank++)
        for (int file = fileA; file <= fileH; file++) {
            // Black reads the row of the mirrored rank while the file stays as it is, so tables
            // that differ between the two wings keep their sides.
            const int rankWhite = co == coWHITE ? rank : rank8 - rank;
            // Row 0 of the board is rank 8, hence the second flip. White's e4 reads row 4, index 4
            // * 8 + 4 = 36, which is 25 in boardPawn; black's e5 reads the same entry.
            pst[IsqFileRank(file, rank)] = board[(rank8 - rankWhite) * cfileBOARD + file];
        }
    return pst;
}

// The c and f files differ (12 on c3, 4 on f3), so the order of the files matters. The outer rows
// are 0 because no pawn can stand there.
inline constexpr BOARD64 boardPawn = {
     0,  0,  0,  0,  0,  0,  0,  0,
    10, 15, 24, 32, 32, 24, 15, 10,
    10, 15, 24, 32, 32, 24, 15, 10,
     6, 11, 18, 27, 27, 16, 11,  6,
     4,  7, 18, 25, 25, 16,  7,  4,
     4,  6, 12, 12, 12,  4,  6,  4,
     2,  3,  4,  0,  0,  4,  3,  2,
     0,  0,  0,  0,  0,  0,  0,  0,
};

// Ranks are not symmetric: c6 gives 28, c3 only 22. Going from g1 to f3 gains 25.
inline constexpr BOARD64 boardKnight = {
    -7, -3,  1,  3,  3,  1, -3, -7,
     2,  6, 14, 20, 20, 14,  6,  2,
     6, 14, 28, 32, 32, 28, 14,  6,
     8, 18, 30, 32, 32, 30, 18,  8,
     8, 18, 26, 30, 30, 26, 18,  8,
     6, 14, 22, 26, 26, 22, 14,  6,
     2,  6, 14, 20, 20, 14,  6,  2,
    -7, -3,  1,  3,  3,  1, -3, -7,
};

// No square is negative; a bishop going from f1 to g2 gains 13.
inline constexpr BOARD64 boardBishop = {
    16, 16, 16, 16, 16, 16, 16, 16,
    16, 29, 31, 31, 31, 31, 29, 16,
    16, 28, 32, 32, 32, 32, 28, 16,
    16, 26, 32, 32, 32, 32, 26, 16,
    16, 26, 32, 32, 32, 32, 26, 16,
    26, 28, 32, 32, 32, 32, 28, 26,
    26, 29, 31, 31, 31, 31, 29, 26,
    16, 16, 16, 16, 16, 16, 16, 16,
};

// The seventh rank stands out with 10, while a1 to d1 gains just 3.
inline constexpr BOARD64 boardRook = {
     0,  0,  0,  0,  0,  0,  0,  0,
    10, 10, 10, 10, 10, 10, 10, 10,
    -2,  0,  0,  0,  0,  0,  0, -2,
    -2,  0,  0,  0,  0,  0,  0, -2,
    -2,  0,  0,  0,  0,  0,  0, -2,
    -2,  0,  0,  0,  0,  0,  0, -2,
    -2,  0,  0,  0,  0,  0,  0, -2,
     0,  0,  0,  3,  3,  0,  0,  0,
};

// Values stay within -2 to 2, and the wings differ: b3 has 1, g3 has 0.
inline constexpr BOARD64 boardQueen = {
    -2, -2,  0,  0,  0,  0,  0,  0,
    -2, -2,  0,  0,  0,  0,  0,  0,
    -2, -2,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  2,  2,  0,  0,  0,
     0,  0,  0,  2,  2,  0,  0,  0,
     0,  1,  1,  1,  1,  0,  0,  0,
     0,  0,  1,  1,  1,  0,  0,  0,
    -2, -2, -2,  0,  0, -2, -2, -2,
};

// Castling from e1 gains 18 on g1 and 16 on c1, whereas stepping to d1 or f1 loses 4. From rank 4
// up the table is flat, so it gives no direction there.
inline constexpr BOARD64 boardKingMiddle = {
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
     -7, -15, -15, -15, -15, -15, -15,  -7,
     -5,  -5, -12, -12, -12, -12,  -5,  -5,
      3,   3,   8, -12,  -8, -12,  10,   5,
};

// The centre, worst in boardKingMiddle, is best here: e5 has 15 against -20.
inline constexpr BOARD64 boardKingEnd = {
    0, 0,  0,  0,  0,  0, 0, 0,
    0, 2,  4,  5,  5,  4, 2, 0,
    0, 7, 10, 12, 12, 10, 7, 0,
    1, 4, 12, 15, 15, 12, 4, 1,
    1, 4, 10, 10, 10, 10, 4, 1,
    1, 4,  6,  7,  7,  6, 4, 1,
    0, 2,  4,  5,  5,  4, 2, 0,
    0, 0,  1,  2,  2,  1, 0, 0,
};

// Pawn-table variant for a king on each square: 0 kingside shelter,
// 1 centre, 2 queenside shelter (ipstKINGSIDE, ipstCENTRE, ipstQUEENSIDE of
// eval.cpp).
inline constexpr BOARD64 boardShelter = {
    2, 2, 2, 1, 1, 1, 0, 0,
    2, 2, 1, 1, 1, 1, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 1, 1, 1, 1, 0, 0,
    2, 2, 2, 1, 1, 1, 0, 0,
};
