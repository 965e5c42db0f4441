// tables.h: direction lists and attack tables shared by the attack test, the
// move generator and the search (internal to the engine).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "position/position.h"

// Direction lists, each ended by 0; their order is the generation order.
// The king steps in the queen's directions. The queen list holds the rook's
// steps first, then the bishop's.
inline constexpr int rgdsqKnight[] = {14, 31, 33, 18, -14, -31, -33, -18, 0};
inline constexpr int rgdsqBishop[] = {15, 17, -15, -17, 0};
inline constexpr int rgdsqRook[] = {-1, 1, 16, -16, 0};
inline constexpr int rgdsqQueen[] = {-1, 1, 16, -16, 15, 17, -15, -17, 0};
inline constexpr const int* rgpdsqPiece[cpcKINDS] = {nullptr, rgdsqKnight, rgdsqBishop,
                                                     rgdsqRook, rgdsqQueen, rgdsqQueen};
// A pawn's two capture steps by colour, in generation order.
inline constexpr int rgdsqPawnCapture[2][2] = {{dsqRANK - dsqFILE, dsqRANK + dsqFILE},
                                               {-dsqRANK + dsqFILE, -dsqRANK - dsqFILE}};
static_assert(rgdsqBishop[0] == rgdsqPawnCapture[coWHITE][0] &&
              rgdsqBishop[1] == rgdsqPawnCapture[coWHITE][1]);
// The longest ray a slider can attack along.
inline constexpr int csqRAYMAX = 7;
// The number of steps of a direction list (without its closing 0).
constexpr int CdsqOf(const int* rgdsq) {
    int cdsq = 0;
    while (rgdsq[cdsq] != 0)
        cdsq++;
    return cdsq;
}
inline constexpr int cdsqQUEEN = CdsqOf(rgdsqQueen);
// The place in the queen list of its first diagonal step.
inline constexpr int idsqDIAGONAL = CdsqOf(rgdsqRook);
static_assert(rgdsqQueen[idsqDIAGONAL - 1] == rgdsqRook[3] && rgdsqQueen[idsqDIAGONAL] == rgdsqBishop[0]);

// Square sets by bit index (IbitIsq), built from the direction lists: the
// squares one step away in each direction of a list, and the squares of each
// line of the queen list (in its order of directions) up to the board's edge.
inline constexpr int csqBITS = 64;
using RGBBSQ = std::array<BB, csqBITS>;

// The squares of the a-file and of the h-file.
inline constexpr BB bbFILEA = 0x0101010101010101ULL;
inline constexpr BB bbFILEH = bbFILEA << (cfileBOARD - 1);
static_assert((bbFILEA & BbIsq(IsqFileRank(fileA, rank5))) != 0 && (bbFILEA >> IbitIsq(isqA8)) == 1 &&
              (bbFILEH & BbIsq(isqH1)) != 0 && (bbFILEA & BbIsq(isqB1)) == 0);

// A step's change of bit number (IbitIsq) on the board, and the bit of its
// target in a set turned so that the step's origin is bit 0 (a rotation, so
// modulo the set's size).
constexpr int DibitOfDsq(int dsq) {
    const int dfile = ((dsq + cfileBOARD) & (dsqRANK - 1)) - cfileBOARD;
    return (dsq - dfile) / dsqRANK * cfileBOARD + dfile;
}
static_assert(DibitOfDsq(14) == 6 && DibitOfDsq(-33) == -17 && DibitOfDsq(-1) == -1 &&
              DibitOfDsq(15) == 7);
constexpr int IbitTurned(int dsq) { return DibitOfDsq(dsq) & (csqBITS - 1); }

constexpr RGBBSQ RgbbStepsOf(const int* rgdsq, int cdsq) {
    RGBBSQ rgbb{};
    for (int ibit = 0; ibit < csqBITS; ibit++)
        for (int idsq = 0; idsq < cdsq; idsq++)
            if (FIsqOnBoard(IsqIbit(ibit) + rgdsq[idsq]))
                rgbb[ibit] |= BbIsq(IsqIbit(ibit) + rgdsq[idsq]);
    return rgbb;
}
inline constexpr int cdsqPAWNCAPTURE = 2;
inline constexpr RGBBSQ rgbbKnightSteps = RgbbStepsOf(rgdsqKnight, CdsqOf(rgdsqKnight));
inline constexpr RGBBSQ rgbbKingSteps = RgbbStepsOf(rgdsqQueen, cdsqQUEEN);
inline constexpr std::array<RGBBSQ, 2> rgbbPawnCaptures = {
    RgbbStepsOf(rgdsqPawnCapture[coWHITE], cdsqPAWNCAPTURE),
    RgbbStepsOf(rgdsqPawnCapture[coBLACK], cdsqPAWNCAPTURE)};

constexpr std::array<RGBBSQ, cdsqQUEEN> RgbbLines() {
    std::array<RGBBSQ, cdsqQUEEN> rgbb{};
    for (int idsq = 0; idsq < cdsqQUEEN; idsq++)
        for (int ibit = 0; ibit < csqBITS; ibit++)
            for (int isq = IsqIbit(ibit) + rgdsqQueen[idsq]; FIsqOnBoard(isq); isq += rgdsqQueen[idsq])
                rgbb[idsq][ibit] |= BbIsq(isq);
    return rgbb;
}
inline constexpr std::array<RGBBSQ, cdsqQUEEN> rgbbLines = RgbbLines();

// The nearest square to a line's origin among bbLinePieces, some squares of
// the line, by bit number. Bit numbers grow with square numbers (a1 is bit 0,
// b1 bit 1, a2 bit 8: position.h), so along a step of positive direction
// (towards h8) the squares of a line come in growing bit order and the
// nearest is the lowest bit; along a negative step it is the highest.
inline int IbitNearest(BB bbLinePieces, bool fPositiveStep) {
    return fPositiveStep ? std::countr_zero(bbLinePieces) : csqBITS - 1 - std::countl_zero(bbLinePieces);
}

// Every square a piece of each kind and colour (index kind * 2 + colour)
// could capture on from each square of an empty board: its steps, or the
// squares of its lines.
constexpr std::array<RGBBSQ, cpcKINDS * 2> RgbbTargets() {
    std::array<RGBBSQ, cpcKINDS * 2> rgbb{};
    for (int co = coWHITE; co <= coBLACK; co++) {
        for (int ibit = 0; ibit < csqBITS; ibit++) {
            BB bbRook = 0, bbBishop = 0;
            for (int idsq = 0; idsq < cdsqQUEEN; idsq++)
                (idsq < idsqDIAGONAL ? bbRook : bbBishop) |= rgbbLines[idsq][ibit];
            rgbb[pcPAWN * 2 + co][ibit] = rgbbPawnCaptures[co][ibit];
            rgbb[pcKNIGHT * 2 + co][ibit] = rgbbKnightSteps[ibit];
            rgbb[pcBISHOP * 2 + co][ibit] = bbBishop;
            rgbb[pcROOK * 2 + co][ibit] = bbRook;
            rgbb[pcQUEEN * 2 + co][ibit] = bbRook | bbBishop;
            rgbb[pcKING * 2 + co][ibit] = rgbbKingSteps[ibit];
        }
    }
    return rgbb;
}
inline constexpr std::array<RGBBSQ, cpcKINDS * 2> rgbbTargets = RgbbTargets();

// The same sets for the kinds whose targets do not depend on colour (all
// but the pawn, whose row is left empty), by kind and 0x88 square number
// (off-board numbers hold no targets), so that a piece's square indexes them
// as it is.
using RGBBISQ = std::array<BB, csqBOARD>;
constexpr std::array<RGBBISQ, cpcKINDS> RgbbTargetsIsq() {
    std::array<RGBBISQ, cpcKINDS> rgbb{};
    for (int pc = pcKNIGHT; pc < cpcKINDS; pc++)
        for (int ibit = 0; ibit < csqBITS; ibit++)
            rgbb[pc][IsqIbit(ibit)] = rgbbTargets[pc * 2][ibit];
    return rgbb;
}
inline constexpr std::array<RGBBISQ, cpcKINDS> rgbbTargetsIsq = RgbbTargetsIsq();

// The place of a direction in the queen list, which holds every line a
// slider moves along.
constexpr int IdsqQueen(int dsq) {
    int idsq = 0;
    while (rgdsqQueen[idsq] != dsq)
        idsq++;
    return idsq;
}

// Attack bit of a piece, indexed by kind * 2 + colour.
inline constexpr std::int32_t rgbfPiece[cpcKINDS * 2] = {1, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64};
inline constexpr bool rgfSlider[cpcKINDS] = {false, false, true, true, true, false};

// The attack tables are indexed by the square difference target - attacker,
// offset to be non-negative.
inline constexpr int cidxATTACK = 256;
constexpr int IdxAttack(int dsq) { return dsq + cidxATTACK / 2; }
extern std::array<std::int32_t, cidxATTACK> rgbfAttack;
extern std::array<std::int32_t, cidxATTACK> rgdsqAttack;

// The place in the queen list of the step along which a square difference
// (target - attacker, indexed as the attack tables above) runs, for the
// differences of two squares on a common line; -1 for the others.
constexpr std::array<std::int8_t, cidxATTACK> RgidsqLine() {
    std::array<std::int8_t, cidxATTACK> rgidsq{};
    rgidsq.fill(-1);
    for (int idsq = 0; idsq < cdsqQUEEN; idsq++)
        for (int j = 1; j <= csqRAYMAX; j++)
            rgidsq[IdxAttack(j * rgdsqQueen[idsq])] = static_cast<std::int8_t>(idsq);
    return rgidsq;
}
inline constexpr std::array<std::int8_t, cidxATTACK> rgidsqLine = RgidsqLine();
