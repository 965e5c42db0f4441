// makemove.h: making and unmaking a move in place, with incremental keys and
// material; inline so the search pays no call. The next ply's state is
// written into the next STE, so unmake restores only board and lists.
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
        PI* ppiVictim;
        if (cmf & cmfEP) {
            const int isqVictim = pste->isqEp - DsqPawn(co);
            ppiVictim = pcon->rgsq[isqVictim].ppi;
            pcon->rgsq[isqVictim].ppi = nullptr;
        } else {
            ppiVictim = pcon->rgsq[isqTo].ppi;
        }
        pste->ppiCaptured = ppiVictim;
        ppiVictim->fCaptured = 1;
        pcon->rgbbPieces[co ^ 1] ^= BbIsq(ppiVictim->isq);
        pcon->rgpsq[co ^ 1] -= rgpsqPc[ppiVictim->pc][co ^ 1][ppiVictim->isq];
        const HASHK hashkVictim = rghashkPc[ppiVictim->pc][co ^ 1][ppiVictim->isq];
        hashk ^= hashkVictim;
        if (ppiVictim->pc == pcPAWN) {
            psteNext->hashkPawn ^= hashkVictim;
            pcon->rgbbPawns[co ^ 1] ^= BbIsq(ppiVictim->isq);
        }
        psteNext->plyFifty = 0;
        psteNext->valMatUs -= rgvalMat[ppiVictim->pc];
        psteNext->valPawnUs -= rgvalPawnMat[ppiVictim->pc];
    }

    PI* ppi = pcon->rgsq[isqFrom].ppi;
    const int pc = ppi->pc;
    pcon->rgsq[isqFrom].ppi = nullptr;
    pcon->rgsq[isqTo].ppi = ppi;
    ppi->isq = isqTo;
    pcon->rgbbPieces[co] ^= BbIsq(isqFrom) | BbIsq(isqTo);
    pcon->rgpsq[co] += rgpsqPc[pc][co][isqTo] - rgpsqPc[pc][co][isqFrom];
    const HASHK hashkMove = rghashkPc[pc][co][isqFrom] ^ rghashkPc[pc][co][isqTo];
    hashk ^= hashkMove;
    if (pc == pcPAWN) {
        psteNext->plyFifty = 0;
        psteNext->hashkPawn ^= hashkMove;
        pcon->rgbbPawns[co] ^= BbIsq(isqFrom) | BbIsq(isqTo);
    }

    if (cmf & cmfCASTLE) {
        const CASTLEROOK* pcastlerook = PcastlerookOf(isqTo);
        const int isqRookFrom = pcastlerook->isqRookFrom;
        const int isqRookTo = pcastlerook->isqRookTo;
        PI* ppiRook = pcon->rgsq[isqRookFrom].ppi;
        pcon->rgsq[isqRookFrom].ppi = nullptr;
        pcon->rgsq[isqRookTo].ppi = ppiRook;
        ppiRook->isq = isqRookTo;
        pcon->rgbbPieces[co] ^= BbIsq(isqRookFrom) | BbIsq(isqRookTo);
        pcon->rgpsq[co] += rgpsqPc[pcROOK][co][isqRookTo] - rgpsqPc[pcROOK][co][isqRookFrom];
        hashk ^= rghashkPc[pcROOK][co][isqRookFrom] ^ rghashkPc[pcROOK][co][isqRookTo];
    } else if (const int pcPromote = cmf & cmfPROMOTE) {
        psteNext->valPawnThem -= rgvalPawnMat[pcPAWN];
        ppi->pc = pcPromote;
        ppi->val = rgvalPc[pcPromote];
        pcon->rgpsq[co] += rgpsqPc[pcPromote][co][isqTo] - rgpsqPc[pcPAWN][co][isqTo];
        psteNext->valMatThem += rgvalMat[pcPromote];
        hashk ^= rghashkPc[pcPAWN][co][isqTo] ^ rghashkPc[pcPromote][co][isqTo];
        psteNext->hashkPawn ^= rghashkPc[pcPAWN][co][isqTo];
        pcon->rgbbPawns[co] ^= BbIsq(isqTo);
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

inline void VUnmakeMoveInline(CON* pcon, STE* pste, const CM* pcm) {
    const int isqFrom = pcm->isqFrom;
    const int isqTo = pcm->isqTo;
    const std::uint32_t cmf = pcm->cmf;
    PI* ppi = pcon->rgsq[isqTo].ppi;
    // The mover's colour from the piece itself: a caller may take several
    // moves back from one entry (the book compiler does), whose side to move
    // is then not the mover's.
    const int co = ppi->co;
    ppi->isq = pcon->rgsq[isqFrom].isq;
    pcon->rgsq[isqFrom].ppi = ppi;
    pcon->rgsq[isqTo].ppi = nullptr;
    pcon->rgbbPieces[co] ^= BbIsq(isqFrom) | BbIsq(isqTo);
    // A promoted piece goes back to the from square as the pawn it was.
    const int pcFrom = (cmf & cmfPROMOTE) ? pcPAWN : ppi->pc;
    pcon->rgpsq[co] += rgpsqPc[pcFrom][co][isqFrom] - rgpsqPc[ppi->pc][co][isqTo];
    // A pawn's move takes its set from the to square back to from; a
    // promoted piece left the set on the to square already.
    if (pcFrom == pcPAWN)
        pcon->rgbbPawns[co] ^= BbIsq(isqFrom) | (ppi->pc == pcPAWN ? BbIsq(isqTo) : 0);
    if (cmf & cmfCAPTURE) {
        PI* ppiVictim = pste->ppiCaptured;
        ppiVictim->fCaptured = 0;
        pcon->rgsq[ppiVictim->isq].ppi = ppiVictim;
        pcon->rgbbPieces[co ^ 1] ^= BbIsq(ppiVictim->isq);
        if (ppiVictim->pc == pcPAWN)
            pcon->rgbbPawns[co ^ 1] ^= BbIsq(ppiVictim->isq);
        pcon->rgpsq[co ^ 1] += rgpsqPc[ppiVictim->pc][co ^ 1][ppiVictim->isq];
    } else if (cmf & cmfCASTLE) {  // the rook goes back from its target to its corner
        const CASTLEROOK* pcastlerook = PcastlerookOf(isqTo);
        PI* ppiRook = pcon->rgsq[pcastlerook->isqRookTo].ppi;
        ppiRook->isq = pcon->rgsq[pcastlerook->isqRookFrom].isq;
        pcon->rgsq[pcastlerook->isqRookFrom].ppi = ppiRook;
        pcon->rgsq[pcastlerook->isqRookTo].ppi = nullptr;
        pcon->rgbbPieces[co] ^= BbIsq(pcastlerook->isqRookFrom) | BbIsq(pcastlerook->isqRookTo);
        pcon->rgpsq[co] += rgpsqPc[pcROOK][co][pcastlerook->isqRookFrom] -
                           rgpsqPc[pcROOK][co][pcastlerook->isqRookTo];
    }
    if (cmf & cmfPROMOTE) {
        ppi->pc = pcPAWN;
        ppi->val = rgvalPc[pcPAWN];
    }
    AssertDebug(FPositionOk(pcon, pste));
}
