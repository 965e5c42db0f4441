// psq.h: the evaluation's piece-square tables, written for white with rank 8
// on top as a reader sees the board, turned into 0x88 tables for both
// colours; and their packed form, whose sums setup, make and unmake keep for
// each colour (CON's rgpsq) so that the evaluation reads them in one load.
#pragma once

#include <array>
#include <cstdint>

#include "position/position.h"

using PST = std::array<VAL, csqBOARD>;
using BOARD64 = std::array<VAL, crankBOARD * cfileBOARD>;  // rank 8 first, files a to h

// The 0x88 table of one colour; black's is white's mirrored top to bottom.
constexpr PST PstFromBoard(const BOARD64& board, int co) {
    PST pst{};
    for (int rank = rank1; rank <= rank8; rank++)
        for (int file = fileA; file <= fileH; file++) {
            const int rankWhite = co == coWHITE ? rank : rank8 - rank;
            pst[IsqFileRank(file, rank)] = board[(rank8 - rankWhite) * cfileBOARD + file];
        }
    return pst;
}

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
// 1 centre, 2 queenside shelter (ipsqKINGSIDE, ipsqCENTRE, ipsqQUEENSIDE).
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

// The three pawn-table variants: the pawns in front of a king castled short
// or long count more in the middlegame; the centre variant, the plain table,
// serves a king elsewhere and every endgame.
enum : int { ipsqKINGSIDE = 0, ipsqCENTRE = 1, ipsqQUEENSIDE = 2, cpstPAWN = 3 };
using PSTCO = std::array<PST, 2>;

constexpr PSTCO PstcoFromBoard(const BOARD64& board) {
    return {PstFromBoard(board, coWHITE), PstFromBoard(board, coBLACK)};
}

// A variant overwrites, for white, the files h, g, f (kingside) or a, b, c
// (queenside) on ranks 2 to 5; black's squares are the mirrored ones.
constexpr std::array<PSTCO, cpstPAWN> RgpstPawn() {
    constexpr int crankSHELTER = 4, cfileSHELTER = 3;
    constexpr VAL rgvalShelter[crankSHELTER][cfileSHELTER] = {
        {35, 35, 12}, {20, 20, 12}, {15, 15, 18}, {10, 11, 18}};  // ranks 2-5; h/a, g/b, f/c
    std::array<PSTCO, cpstPAWN> rgpst{};
    for (PSTCO& pstco : rgpst)
        pstco = PstcoFromBoard(boardPawn);
    for (int rankIdx = 0; rankIdx < crankSHELTER; rankIdx++) {
        for (int fileIdx = 0; fileIdx < cfileSHELTER; fileIdx++) {
            const VAL val = rgvalShelter[rankIdx][fileIdx];
            const int rankWhite = rank2 + rankIdx;
            const int rankBlack = rank7 - rankIdx;
            const int fileKing = fileH - fileIdx;   // h, g, f
            const int fileQueen = fileA + fileIdx;  // a, b, c
            rgpst[ipsqKINGSIDE][coWHITE][IsqFileRank(fileKing, rankWhite)] = val;
            rgpst[ipsqKINGSIDE][coBLACK][IsqFileRank(fileKing, rankBlack)] = val;
            rgpst[ipsqQUEENSIDE][coWHITE][IsqFileRank(fileQueen, rankWhite)] = val;
            rgpst[ipsqQUEENSIDE][coBLACK][IsqFileRank(fileQueen, rankBlack)] = val;
        }
    }
    return rgpst;
}
inline constexpr std::array<PSTCO, cpstPAWN> rgpstPawn = RgpstPawn();

// Packed piece-square values. A side's piece-square sum is one of four: in
// the middlegame with its pawns scored by one of the three variants (chosen
// by its king's square) and its king by the middlegame table, or in the
// endgame with the centre variant and the endgame king table. A packed value
// holds all four in 16-bit lanes of one signed 64-bit word, lane i weighing
// 2^(16 i); lane 3 is the endgame. Adding packed values adds lane by lane
// exactly while every lane's sum stays inside 16 bits, as a side's sums do
// (below 1000 in any lane), so one sum per colour serves all four.
enum : int { ipsqENDGAME = 3, cpsqLANES = 4 };
inline constexpr int cbitLANE = 16;

constexpr PSQ PsqOfLanes(VAL val0, VAL val1, VAL val2, VAL val3) {
    return val0 + val1 * (PSQ{1} << cbitLANE) + val2 * (PSQ{1} << (2 * cbitLANE)) +
           val3 * (PSQ{1} << (3 * cbitLANE));
}

// Lane i of a packed sum. The lanes below i add up to less than half of
// 2^(16 i) either way, so adding that half before the shift rounds them
// away; the cast keeps the lane's low 16 bits, which hold its value.
constexpr VAL ValLane(PSQ psq, int ipsq) {
    const PSQ psqHalf = ipsq == 0 ? 0 : PSQ{1} << (cbitLANE * ipsq - 1);
    return static_cast<std::int16_t>((psq + psqHalf) >> (cbitLANE * ipsq));
}

constexpr std::array<std::array<std::array<PSQ, csqBOARD>, 2>, cpcKINDS> RgpsqPc() {
    const PSTCO rgpstcoPiece[cpcKINDS] = {{}, PstcoFromBoard(boardKnight), PstcoFromBoard(boardBishop),
                                          PstcoFromBoard(boardRook), PstcoFromBoard(boardQueen), {}};
    const PSTCO pstcoKingMiddle = PstcoFromBoard(boardKingMiddle);
    const PSTCO pstcoKingEnd = PstcoFromBoard(boardKingEnd);
    std::array<std::array<std::array<PSQ, csqBOARD>, 2>, cpcKINDS> rgpsq{};
    for (int co = coWHITE; co <= coBLACK; co++) {
        for (int isq = 0; isq < csqBOARD; isq++) {
            for (int pc = pcKNIGHT; pc <= pcQUEEN; pc++) {
                const VAL val = rgpstcoPiece[pc][co][isq];
                rgpsq[pc][co][isq] = PsqOfLanes(val, val, val, val);
            }
            rgpsq[pcPAWN][co][isq] =
                PsqOfLanes(rgpstPawn[ipsqKINGSIDE][co][isq], rgpstPawn[ipsqCENTRE][co][isq],
                           rgpstPawn[ipsqQUEENSIDE][co][isq], rgpstPawn[ipsqCENTRE][co][isq]);
            const VAL valKing = pstcoKingMiddle[co][isq];
            rgpsq[pcKING][co][isq] = PsqOfLanes(valKing, valKing, valKing, pstcoKingEnd[co][isq]);
        }
    }
    return rgpsq;
}
// By kind, colour and square.
inline constexpr std::array<std::array<std::array<PSQ, csqBOARD>, 2>, cpcKINDS> rgpsqPc = RgpsqPc();
static_assert(ValLane(rgpsqPc[pcPAWN][coWHITE][IsqFileRank(fileG, rank2)], ipsqKINGSIDE) == 35);
static_assert(ValLane(rgpsqPc[pcKING][coBLACK][IsqFileRank(fileG, rank8)], ipsqQUEENSIDE) == 10);
static_assert(ValLane(rgpsqPc[pcKNIGHT][coWHITE][isqA1], ipsqENDGAME) == -7);
static_assert(ValLane(PsqOfLanes(-3, 7, -32000, 32000) + PsqOfLanes(-5, -9, -700, 700), 2) == -32700);
