// legal.h: the attack and legality module. It holds the attack test that
// every caller uses (setup, castling, the legal generator, game moves, the
// search, perft), the fast tests after a move that the main search and perft
// use, check evasions and pins; the line masks they read are in tables.h.
#pragma once

#include <bit>

#include "position/position.h"
#include "position/tables.h"

// The squares of both colours' pieces on the board.
inline BB BbAll(const CON* pcon) { return pcon->rgbbPieces[coWHITE] | pcon->rgbbPieces[coBLACK]; }

// The squares strictly between isqFrom and isqTo, which lie on the line of
// the queen list's entry idsq as seen from isqFrom: the line's squares on
// the near side of isqTo's bit (see IbitNearest).
inline BB BbBetween(int idsq, int isqFrom, int isqTo) {
    const BB bbTo = BbIsq(isqTo);
    const BB bbNearSide = isqTo > isqFrom ? bbTo - 1 : BB{0} - (bbTo << 1);
    return rgbbLines[idsq][IbitIsq(isqFrom)] & bbNearSide;
}

// Whether the piece of kind pc and colour co on isqFrom attacks isqTarget,
// the squares of bbAll taken as the occupied ones.
inline bool FAttackFrom(int isqTarget, int isqFrom, int pc, int co, BB bbAll) {
    const int idx = IdxAttack(isqTarget - isqFrom);
    if ((rgbfAttack[idx] & rgbfPiece[pc * 2 + co]) == 0)
        return false;
    return !rgfSlider[pc] || (BbBetween(rgidsqLine[idx], isqFrom, isqTarget) & bbAll) == 0;
}

// The pieces of colour co that stand on a line or a knight's step from isq:
// the only ones that can attack it.
inline BB BbNear(const CON* pcon, int isq, int co) {
    const int ibit = IbitIsq(isq);
    return pcon->rgbbPieces[co] & (rgbbTargets[pcQUEEN * 2][ibit] | rgbbKnightSteps[ibit]);
}

// The attack test: does a piece of coAttacker attack isq, the squares of
// bbAll taken as the occupied ones (the board's own, or the board's without
// a king that steps away along the line)? Only the pieces near the square
// are looked at; a captured piece is in no square set.
inline bool FAttackedOn(const CON* pcon, int isq, int coAttacker, BB bbAll) {
    for (BB bb = BbNear(pcon, isq, coAttacker); bb != 0; bb &= bb - 1) {
        const int isqFrom = IsqIbit(std::countr_zero(bb));
        if (FAttackFrom(isq, isqFrom, pcon->rgsq[isqFrom].ppi->pc, coAttacker, bbAll))
            return true;
    }
    return false;
}

// The same on the board as it stands (FAttacked of position.h, inline).
inline bool FAttackedNow(const CON* pcon, int isq, int coAttacker) {
    return FAttackedOn(pcon, isq, coAttacker, BbAll(pcon));
}

// A position is legal when its side not to move is not attacked: no move
// takes a king.
inline bool FLegalPosition(const CON* pcon, const STE* pste) {
    return !FAttackedNow(pcon, IsqKing(pcon, pste->co ^ 1), pste->co);
}

// The fast tests after a move. Their precondition, the one stated here: the
// position the move was made from is legal. Every position below the root of
// the main search is, since the root's moves are the legal ones and every
// later move is tested; so is every position below the root of a perft.
// From a legal position a move that is no king move or en passant can then
// expose its own king only along a line through its from-square, and checks
// the other king only directly from its to-square or along a line through
// its from-square. The tests give the same answer as the attack test.

// Whether the first piece beyond isqFrom, seen from isqKing, is a slider of
// coAttacker moving along that line.
inline bool FAttackThrough(const CON* pcon, int isqKing, int isqFrom, int coAttacker) {
    const int idsq = rgidsqLine[IdxAttack(isqFrom - isqKing)];
    if (idsq < 0)
        return false;
    const BB bbBlockers = rgbbLines[idsq][IbitIsq(isqKing)] & BbAll(pcon);
    if (bbBlockers == 0)
        return false;
    const int ibitFirst = IbitNearest(bbBlockers, isqFrom > isqKing);
    if (((pcon->rgbbPieces[coAttacker] >> ibitFirst) & 1) == 0)
        return false;
    const PI* ppi = pcon->rgsq[IsqIbit(ibitFirst)].ppi;
    return ppi->pc == pcQUEEN || ppi->pc == (idsq >= idsqDIAGONAL ? pcBISHOP : pcROOK);
}

// After the move pcm of colour co from a legal position: is the mover's own
// king attacked? In check, the move must be one that FMayEvade lets through:
// in a single check the move takes the checker or stands between it and the
// king (so the check is gone), and its own piece on the to-square blocks any
// line that the capture there opens. A king move (castling is one) and an en
// passant capture take the attack test.
inline bool FLeavesKingAttacked(const CON* pcon, const CM* pcm, int co) {
    if ((pcm->cmf & cmfEP) == 0 && pcon->rgsq[pcm->isqTo].ppi->pc != pcKING)
        return FAttackThrough(pcon, IsqKing(pcon, co), pcm->isqFrom, co ^ 1);
    return FAttackedNow(pcon, IsqKing(pcon, co), co ^ 1);
}

// After the move pcm of colour co: does it check the other king? The fast
// test when fLegalBefore (the precondition above holds), else the attack
// test; castling and en passant always take the attack test.
inline bool FGivesCheck(const CON* pcon, const CM* pcm, int co, bool fLegalBefore) {
    const int isqKing = IsqKing(pcon, co ^ 1);
    if (fLegalBefore && (pcm->cmf & (cmfEP | cmfCASTLE)) == 0)
        return FAttackFrom(isqKing, pcm->isqTo, pcon->rgsq[pcm->isqTo].ppi->pc, co, BbAll(pcon)) ||
               FAttackThrough(pcon, isqKing, pcm->isqFrom, co);
    return FAttackedNow(pcon, isqKing, co);
}

// The squares on which a move other than a king move must land to answer a
// check of colour co: the checking piece's square and, for a slider, the
// squares between it and the king; none in a double check. A move landing
// elsewhere leaves the check standing (a move only empties its from-square),
// so it is illegal without being made. Every square when co is not in check.
inline BB BbEvasions(const CON* pcon, int co) {
    const int isqKing = IsqKing(pcon, co);
    const int coThem = co ^ 1;
    const BB bbAll = BbAll(pcon);
    BB bbEvasions = ~BB{0};
    int cchecker = 0;
    for (BB bb = BbNear(pcon, isqKing, coThem); bb != 0; bb &= bb - 1) {
        const int isq = IsqIbit(std::countr_zero(bb));
        const int pc = pcon->rgsq[isq].ppi->pc;
        if (!FAttackFrom(isqKing, isq, pc, coThem, bbAll))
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

// The pieces of colour co pinned to their king: each the only piece between
// the king and a slider of the other colour that moves along that line.
inline BB BbPinned(const CON* pcon, int co) {
    const int isqKing = IsqKing(pcon, co);
    const int ibitKing = IbitIsq(isqKing);
    const BB bbAll = BbAll(pcon);
    const BB bbThem = pcon->rgbbPieces[co ^ 1];
    BB bbPinned = 0;
    for (BB bb = bbThem & rgbbTargets[pcQUEEN * 2][ibitKing]; bb != 0; bb &= bb - 1) {
        const int isq = IsqIbit(std::countr_zero(bb));
        const int idsq = rgidsqLine[IdxAttack(isq - isqKing)];
        const int pc = pcon->rgsq[isq].ppi->pc;
        if (pc != pcQUEEN && pc != (idsq >= idsqDIAGONAL ? pcBISHOP : pcROOK))
            continue;
        const BB bbBetween = BbBetween(idsq, isqKing, isq) & bbAll;
        if (bbBetween != 0 && (bbBetween & (bbBetween - 1)) == 0)
            bbPinned |= bbBetween & pcon->rgbbPieces[co];
    }
    return bbPinned;
}

// What the legality of the pseudo-legal moves of a legal position depends
// on, found once: the king, the squares that answer a check, the pinned
// pieces.
struct CHECKS {
    int co;
    int isqKing;
    BB bbEvasions;  // every square when not in check, none in a double check
    BB bbPinned;
};

inline CHECKS ChecksOf(const CON* pcon, int co) {
    return CHECKS{co, IsqKing(pcon, co), BbEvasions(pcon, co), BbPinned(pcon, co)};
}

inline bool FInCheckOf(const CHECKS& checks) { return checks.bbEvasions != ~BB{0}; }

// Whether a pseudo-legal move of a legal position is legal, by its checks
// and pins and without making it; an en passant capture alone is made and
// taken back, as it empties two squares of a line. A king's step goes to a
// square not attacked once the king has left its own (it would not block a
// line along which it steps away). A castling's target is asked with the
// king in place: the only lines to it that castling opens or closes run
// along the back rank, and on them the king (before) or the rook (after)
// stands between the target and any attacker; the generator has tested the
// square the king passes. Any other piece answers the check, if any, and a
// pinned one stays on its line.
inline bool FLegalMove(CON* pcon, STE* pste, const CM* pcm, const CHECKS& checks) {
    const int coThem = checks.co ^ 1;
    if (pcm->isqFrom == checks.isqKing) {
        if (pcm->cmf & cmfCASTLE)
            return !FAttackedNow(pcon, pcm->isqTo, coThem);
        return !FAttackedOn(pcon, pcm->isqTo, coThem, BbAll(pcon) ^ BbIsq(checks.isqKing));
    }
    if (pcm->cmf & cmfEP) {
        VMakeMove(pcon, pste, pcm);
        const bool fLegal = !FAttackedNow(pcon, checks.isqKing, coThem);
        VUnmakeMove(pcon, pste, pcm);
        return fLegal;
    }
    if ((checks.bbEvasions & BbIsq(pcm->isqTo)) == 0)
        return false;
    if ((checks.bbPinned & BbIsq(pcm->isqFrom)) == 0)
        return true;
    const int idsq = rgidsqLine[IdxAttack(pcm->isqFrom - checks.isqKing)];
    return (rgbbLines[idsq][IbitIsq(checks.isqKing)] & BbIsq(pcm->isqTo)) != 0;
}
