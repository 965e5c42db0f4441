// makemove.h: the piece primitives, and making and unmaking a move in place
// with them, keys and material beside; inline so the search pays no call.
// Make writes the next ply's state (keys, material, rights, clocks) into the
// next STE and changes the board through the primitives; unmake takes the
// board back through the same primitives, and the entry it returns to still
// holds its own state, so there is nothing else to restore.
// Debug builds check the whole position after every make and unmake.
#pragma once

#include "frontend/prot_i.h"
#include "position/position.h"
#include "position/psq.h"

// The rook's move in each castling, found by the king's target square: the
// one table that both make and unmake read.
struct CASTLEROOK {
    int isqKingTo;
    int isqRookFrom;
    int isqRookTo;
};
inline constexpr CASTLEROOK rgcastlerook[4] = {
    {isqG1, isqH1, isqF1},
    {isqC1, isqA1, isqD1},
    {isqG8, isqH8, isqF8},
    {isqC8, isqA8, isqD8},
};

// The row of a castling by its king's target; any other target is a fault.
inline const CASTLEROOK* PcastlerookOf(int isqKingTo) {
    const CASTLEROOK* pcastlerook =
        &rgcastlerook[(isqKingTo >= isqA8 ? 2 : 0) + (FileIsq(isqKingTo) == fileC ? 1 : 0)];
    Assert(pcastlerook->isqKingTo == isqKingTo);
    return pcastlerook;
}

// The piece primitives: the only code that changes the board's views of a
// piece (position/position.h): its cell, its list entry (square, kind,
// value, captured flag), its colour's square sets and its colour's
// piece-square sum. Each keeps all of them together. Beside them the list's
// slots, which setup and the game moves change (VEmptyBoard, PpiNewSlot,
// VSqueezeList, through VMoveSlot); keys and material are not views of the
// board but the state of a ply, kept beside the calls.

// The callers pass what they know already of the piece (its colour and
// square), so that the work on the views need not wait for its entry.

// Lifts the piece of colour co off its square isq: the cell empties and the
// entry is flagged captured, keeping its kind and square for the drop that
// puts it back.
inline void VLiftPiece(CON* pcon, PI* ppi, int co, int isq) {
    AssertDebug(ppi->co == co && ppi->isq == isq && pcon->rgsq[isq].ppi == ppi);
    const int pc = ppi->pc;
    pcon->rgsq[isq].ppi = nullptr;
    ppi->fCaptured = 1;
    pcon->rgbbPieces[co] ^= BbIsq(isq);
    if (pc == pcPAWN)
        pcon->rgbbPawns[co] ^= BbIsq(isq);
    pcon->rgpsq[co] -= rgpsqPc[pc][co][isq];
}

// Drops the entry, a piece of colour co that is off the board (lifted, or a
// new slot of setup's), as kind pc on the empty square isq.
inline void VDropPiece(CON* pcon, PI* ppi, int co, int pc, int isq) {
    AssertDebug(ppi->co == co && pcon->rgsq[isq].ppi == nullptr);
    ppi->pc = pc;
    ppi->val = rgvalPc[pc];
    ppi->isq = isq;
    ppi->fCaptured = 0;
    pcon->rgsq[isq].ppi = ppi;
    pcon->rgbbPieces[co] ^= BbIsq(isq);
    if (pc == pcPAWN)
        pcon->rgbbPawns[co] ^= BbIsq(isq);
    pcon->rgpsq[co] += rgpsqPc[pc][co][isq];
}

// Moves the piece of colour co from isqFrom to the empty square isqTo.
inline void VMovePiece(CON* pcon, PI* ppi, int co, int isqFrom, int isqTo) {
    AssertDebug(ppi->co == co && ppi->isq == isqFrom && pcon->rgsq[isqFrom].ppi == ppi);
    const int pc = ppi->pc;
    pcon->rgsq[isqFrom].ppi = nullptr;
    pcon->rgsq[isqTo].ppi = ppi;
    ppi->isq = isqTo;
    const BB bbMove = BbIsq(isqFrom) | BbIsq(isqTo);
    pcon->rgbbPieces[co] ^= bbMove;
    if (pc == pcPAWN)
        pcon->rgbbPawns[co] ^= bbMove;
    pcon->rgpsq[co] += rgpsqPc[pc][co][isqTo] - rgpsqPc[pc][co][isqFrom];
}

// Moves a list entry to another slot of its list (setup puts the king in
// slot 0, a game move squeezes captured entries out): the entry and its
// cell's reference, no other view.
inline void VMoveSlot(CON* pcon, PI* ppiTo, const PI* ppiFrom) {
    *ppiTo = *ppiFrom;
    pcon->rgsq[ppiTo->isq].ppi = ppiTo;
}

// Empties every view: no piece on any cell (each cell keeps its own square
// number), both lists empty, no square in any set, both sums 0.
inline void VEmptyBoard(CON* pcon) {
    pcon->rgcpi[coWHITE] = pcon->rgcpi[coBLACK] = 0;
    pcon->rgbbPieces[coWHITE] = pcon->rgbbPieces[coBLACK] = 0;
    pcon->rgbbPawns[coWHITE] = pcon->rgbbPawns[coBLACK] = 0;
    pcon->rgpsq[coWHITE] = pcon->rgpsq[coBLACK] = 0;
    for (int isq = 0; isq < csqBOARD; isq++) {
        pcon->rgsq[isq].ppi = nullptr;
        pcon->rgsq[isq].isq = isq;
    }
}

// A new entry of colour co's list, off the board, for setup's drop; a king
// takes slot 0 and the entry there moves to the new slot. Null when the
// list is full.
inline PI* PpiNewSlot(CON* pcon, int co, bool fKing) {
    if (pcon->rgcpi[co] >= cpiMAX)
        return nullptr;
    auto& rgpi = pcon->rgpi[co];
    int ipi = pcon->rgcpi[co]++;
    if (fKing && ipi > 0) {
        VMoveSlot(pcon, &rgpi[ipi], &rgpi[0]);
        ipi = 0;
    }
    PI* ppi = &rgpi[ipi];
    ppi->co = co;
    return ppi;
}

// Drops the captured entries from colour co's list (a game move's), the
// others keeping their order.
inline void VSqueezeList(CON* pcon, int co) {
    auto& rgpi = pcon->rgpi[co];
    int ipiNew = 0;
    for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
        if (rgpi[ipi].fCaptured)
            continue;
        if (ipiNew != ipi)
            VMoveSlot(pcon, &rgpi[ipiNew], &rgpi[ipi]);
        ipiNew++;
    }
    pcon->rgcpi[co] = ipiNew;
}

// Makes the move: the board through the primitives, the next entry's state
// (keys, material, rights, clocks, no check flag) from this entry's. This
// entry keeps its own state and notes the victim for the unmake.
inline void VMakeMoveInline(CON* pcon, STE* pste, const CM* pcm) {
    STE* psteNext = pste + 1;
    const int co = pste->co;
    const int isqFrom = pcm->isqFrom;
    const int isqTo = pcm->isqTo;
    const std::uint32_t cmf = pcm->cmf;
    psteNext->isqEp = isqNIL;
    psteNext->cf = pste->cf & rgcfMask[isqFrom] & rgcfMask[isqTo];
    psteNext->fNull = 0;
    psteNext->plyFifty = pste->plyFifty + 1;
    psteNext->hashkPawn = pste->hashkPawn;
    psteNext->valMatUs = pste->valMatThem;
    psteNext->valMatThem = pste->valMatUs;
    psteNext->valPawnUs = pste->valPawnThem;
    psteNext->valPawnThem = pste->valPawnUs;
    HASHK hashk = pste->hashk ^ hashkSIDE;

    if (cmf & cmfCAPTURE) {
        const int isqVictim = (cmf & cmfEP) ? pste->isqEp - DsqPawn(co) : isqTo;
        PI* ppiVictim = pcon->rgsq[isqVictim].ppi;
        pste->ppiCaptured = ppiVictim;
        const HASHK hashkVictim = rghashkPc[ppiVictim->pc][co ^ 1][isqVictim];
        hashk ^= hashkVictim;
        if (ppiVictim->pc == pcPAWN)
            psteNext->hashkPawn ^= hashkVictim;
        psteNext->plyFifty = 0;
        VLoseMaterial(&psteNext->valMatUs, &psteNext->valPawnUs, ppiVictim->pc);
        VLiftPiece(pcon, ppiVictim, co ^ 1, isqVictim);
    }

    PI* ppi = pcon->rgsq[isqFrom].ppi;
    const int pc = ppi->pc;
    VMovePiece(pcon, ppi, co, isqFrom, isqTo);
    const HASHK hashkMove = rghashkPc[pc][co][isqFrom] ^ rghashkPc[pc][co][isqTo];
    hashk ^= hashkMove;
    if (pc == pcPAWN) {
        psteNext->plyFifty = 0;
        psteNext->hashkPawn ^= hashkMove;
    }

    if (cmf & cmfCASTLE) {
        const CASTLEROOK* pcastlerook = PcastlerookOf(isqTo);
        VMovePiece(pcon, pcon->rgsq[pcastlerook->isqRookFrom].ppi, co, pcastlerook->isqRookFrom,
                   pcastlerook->isqRookTo);
        hashk ^= rghashkPc[pcROOK][co][pcastlerook->isqRookFrom] ^
                 rghashkPc[pcROOK][co][pcastlerook->isqRookTo];
    } else if (const int pcPromote = cmf & cmfPROMOTE) {
        VLiftPiece(pcon, ppi, co, isqTo);
        VDropPiece(pcon, ppi, co, pcPromote, isqTo);
        VPromoteMaterial(&psteNext->valMatThem, &psteNext->valPawnThem, pcPromote);
        hashk ^= rghashkPc[pcPAWN][co][isqTo] ^ rghashkPc[pcPromote][co][isqTo];
        psteNext->hashkPawn ^= rghashkPc[pcPAWN][co][isqTo];
    } else if (cmf & cmfPAWN2) {
        psteNext->isqEp = isqTo - DsqPawn(co);
    }
    psteNext->hashk = hashk;
    AssertDebug(FPositionOk(pcon, psteNext));
}

// The null move: the side to move passes. The next entry is this position
// with the other side to move and no en-passant square; nothing on the board
// changes, so the unmake has nothing to restore. The next entry's list
// starts where this entry's would (nothing has been generated here), and
// the side now to move is not in check: it was the side not to move, whose
// king the search never leaves attacked.
inline void VMakeNullMoveInline(CON* pcon, STE* pste) {
    STE* psteNext = pste + 1;
    psteNext->isqEp = isqNIL;
    psteNext->cf = pste->cf;
    psteNext->plyFifty = pste->plyFifty + 1;
    psteNext->pcmFirst = pste->pcmFirst;
    psteNext->fNull = 1;
    psteNext->fInCheck = 0;
    psteNext->hashk = pste->hashk ^ hashkSIDE;
    psteNext->hashkPawn = pste->hashkPawn;
    psteNext->valMatUs = pste->valMatThem;
    psteNext->valMatThem = pste->valMatUs;
    psteNext->valPawnUs = pste->valPawnThem;
    psteNext->valPawnThem = pste->valPawnUs;
    AssertDebug(FPositionOk(pcon, psteNext));
}

inline void VUnmakeNullMoveInline(CON* pcon, STE* pste) {
    AssertDebug(FPositionOk(pcon, pste));
}

// Takes the move back: the board through the primitives, in the reverse
// order of the make. The entry's own state is still there.
inline void VUnmakeMoveInline(CON* pcon, STE* pste, const CM* pcm) {
    const int isqFrom = pcm->isqFrom;
    const int isqTo = pcm->isqTo;
    const std::uint32_t cmf = pcm->cmf;
    PI* ppi = pcon->rgsq[isqTo].ppi;
    // The mover's colour from the piece itself: a caller may take several
    // moves back from one entry (the book compiler does), whose side to move
    // is then not the mover's.
    const int co = ppi->co;
    if (cmf & cmfPROMOTE) {  // back to the from square as the pawn it was
        VLiftPiece(pcon, ppi, co, isqTo);
        VDropPiece(pcon, ppi, co, pcPAWN, isqFrom);
    } else {
        VMovePiece(pcon, ppi, co, isqTo, isqFrom);
    }
    if (cmf & cmfCAPTURE) {
        PI* ppiVictim = pste->ppiCaptured;
        VDropPiece(pcon, ppiVictim, co ^ 1, ppiVictim->pc, ppiVictim->isq);
    } else if (cmf & cmfCASTLE) {  // the rook goes back from its target to its corner
        const CASTLEROOK* pcastlerook = PcastlerookOf(isqTo);
        VMovePiece(pcon, pcon->rgsq[pcastlerook->isqRookTo].ppi, co, pcastlerook->isqRookTo,
                   pcastlerook->isqRookFrom);
    }
    AssertDebug(FPositionOk(pcon, pste));
}
