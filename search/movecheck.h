// movecheck.h: attack tests after a move, for the main search. With a legal
// position at the root (the side to move cannot take the other king) they
// answer as the full attack test does, more cheaply.
#pragma once

#include <bit>

#include "position/position.h"
#include "position/tables.h"

// Whether the position of pste is legal: the side not to move is not attacked.
inline bool FLegalRoot(const CON* pcon, const STE* pste) {
    return !FAttackedInline(pcon, IsqKing(pcon, pste->co ^ 1), pste->co);
}

// In a search from a legal root every position the main search meets is
// legal: neither king is attacked by the side to move. Then a move that is
// not a king move, castling or en passant can expose its own king only along
// a line through its from-square, and checks the other king only directly
// from its to-square or along a line through its from-square. These tests
// give the same answer as the full attack test, more cheaply.

// The squares of both colours' pieces on the board.
inline BB BbAll(const CON* pcon) { return pcon->rgbbPieces[0] | pcon->rgbbPieces[1]; }

// Whether none of the squares strictly between isqFrom and isqTo, which lie
// on the line of the queen list's entry idsq as seen from isqFrom, holds a
// piece of bbAll. Along a positive step the bit numbers grow, so that the
// squares between are the line's squares below isqTo's bit; along a
// negative one those above it.
inline bool FLineClear(int idsq, int isqFrom, int isqTo, BB bbAll) {
    const BB bbTo = BbIsq(isqTo);
    const BB bbBetween = isqTo > isqFrom ? bbTo - 1 : BB{0} - (bbTo << 1);
    return (rgbbLines[idsq][IbitIsq(isqFrom)] & bbBetween & bbAll) == 0;
}

// Whether the first piece beyond isqFrom, seen from isqKing, is a slider of
// coAttacker moving along that line. The line's pieces come from the square
// sets: along a positive step the nearest is the lowest bit, along a
// negative one the highest.
inline bool FAttackThrough(const CON* pcon, int isqKing, int isqFrom, int coAttacker) {
    const int idsq = rgidsqLine[IdxAttack(isqFrom - isqKing)];
    if (idsq < 0)
        return false;
    const BB bbBlockers = rgbbLines[idsq][IbitIsq(isqKing)] & BbAll(pcon);
    if (bbBlockers == 0)
        return false;
    const int ibitFirst =
        isqFrom > isqKing ? std::countr_zero(bbBlockers) : 63 - std::countl_zero(bbBlockers);
    if (((pcon->rgbbPieces[coAttacker] >> ibitFirst) & 1) == 0)
        return false;
    const PI* ppi = pcon->rgsq[IsqIbit(ibitFirst)].ppi;
    return ppi->pc == pcQUEEN ||
           ppi->pc == (idsq >= idsqDIAGONAL ? pcBISHOP : pcROOK);
}

// Whether the piece of kind pc and colour co on isqTo attacks isqKing.
inline bool FAttackFrom(const CON* pcon, int isqKing, int isqTo, int pc, int co) {
    const int idx = IdxAttack(isqKing - isqTo);
    if ((rgbfAttack[idx] & rgbfPiece[pc * 2 + co]) == 0)
        return false;
    return !rgfSlider[pc] || FLineClear(rgidsqLine[idx], isqTo, isqKing, BbAll(pcon));
}

// The pieces of colour co that stand on a line or a knight's step from isq:
// the only ones that can attack it.
inline BB BbNear(const CON* pcon, int isq, int co) {
    const int ibit = IbitIsq(isq);
    return pcon->rgbbPieces[co] & (rgbbTargets[pcQUEEN * 2][ibit] | rgbbKnightSteps[ibit]);
}

// The full attack test (any position): does a piece of coAttacker attack
// isq? Only the pieces near the square are looked at.
inline bool FAttackedNear(const CON* pcon, int isq, int coAttacker) {
    for (BB bb = BbNear(pcon, isq, coAttacker); bb != 0; bb &= bb - 1) {
        const int isqFrom = IsqIbit(std::countr_zero(bb));
        if (FAttackFrom(pcon, isq, isqFrom, pcon->rgsq[isqFrom].ppi->pc, coAttacker))
            return true;
    }
    return false;
}

// After the move from pste: is the mover's own king attacked? In check, the
// move must be one that FMayEvade lets through. From a legal position a move
// that is no king move, castling or en passant can then expose the king only
// along a line through its from-square: out of check, as said above; in a
// single check the move takes the checker or stands between it and the king
// (so the check is gone), and its own piece on the to-square blocks any line
// that the capture there opens.
inline bool FLeavesKingAttacked(const CON* pcon, const CM* pcm, int co, bool fLegalRoot) {
    if (fLegalRoot && (pcm->cmf & (cmfEP | cmfCASTLE)) == 0 &&
        pcon->rgsq[pcm->isqTo].ppi->pc != pcKING)
        return FAttackThrough(pcon, IsqKing(pcon, co), pcm->isqFrom, co ^ 1);
    return FAttackedNear(pcon, IsqKing(pcon, co), co ^ 1);
}

// After the move: does it check the other king?
inline bool FGivesCheck(const CON* pcon, const CM* pcm, int co, bool fLegalRoot) {
    const int isqKing = IsqKing(pcon, co ^ 1);
    if (fLegalRoot && (pcm->cmf & (cmfEP | cmfCASTLE)) == 0)
        return FAttackFrom(pcon, isqKing, pcm->isqTo, pcon->rgsq[pcm->isqTo].ppi->pc, co) ||
               FAttackThrough(pcon, isqKing, pcm->isqFrom, co);
    return FAttackedNear(pcon, isqKing, co);
}


// The squares on which a move other than a king move must land to answer a
// check of colour co: the checking piece's square and, for a slider, the
// squares between it and the king; none in a double check. A move landing
// elsewhere leaves the check standing (a move only empties its from-square),
// so it is illegal without being made. Every square when co is not in check.
inline BB BbEvasions(const CON* pcon, int co) {
    const int isqKing = IsqKing(pcon, co);
    const int coThem = co ^ 1;
    BB bbEvasions = ~BB{0};
    int cchecker = 0;
    for (BB bb = BbNear(pcon, isqKing, coThem); bb != 0; bb &= bb - 1) {
        const int isq = IsqIbit(std::countr_zero(bb));
        const int pc = pcon->rgsq[isq].ppi->pc;
        if (!FAttackFrom(pcon, isqKing, isq, pc, coThem))
            continue;
        if (++cchecker > 1)
            return 0;
        bbEvasions = BbIsq(isq);
        if (rgfSlider[pc]) {  // the squares from the king's neighbour up to the checker
            const int idsq = rgidsqLine[IdxAttack(isq - isqKing)];
            bbEvasions = rgbbLines[idsq][IbitIsq(isqKing)] ^ rgbbLines[idsq][IbitIsq(isq)];
        }
    }
    return bbEvasions;
}

// Whether a move may answer the check that bbEvasions describes: a king move
// and an en passant capture (whose victim stands elsewhere than its target)
// always may, any other move only on one of those squares.
inline bool FMayEvade(const CM* pcm, BB bbEvasions, int isqKing) {
    return (bbEvasions & BbIsq(pcm->isqTo)) != 0 || pcm->isqFrom == isqKing ||
           (pcm->cmf & cmfEP) != 0;
}
