// picker.h: the move picker of the main search: the marks of a node's
// preferred moves, which keep the generator's note true, the note's first
// pick, the partial selection sort and the prefetch look-ahead; and the
// selection of the best key that the capture search uses as well.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/search.h"

// Moves of a node that are chosen by key before they are searched; the
// later moves are taken in the order the list then has.
inline constexpr int icmSELECTED = 5;

// Swaps two moves of a list.
inline void VSwapCm(CM* pcmA, CM* pcmB) {
    const CM cm = *pcmA;
    *pcmA = *pcmB;
    *pcmB = cm;
}

// Brings the move with the largest key among pcm and the moves after it to
// pcm (the first of equal keys wins). The scan keeps the best so far with
// conditional moves, not branches: which move is larger is anyone's guess.
inline void VSelectBest(CM* pcm, const CM* pcmEnd) {
    CM* pcmBest = pcm;
    std::uint32_t iorderBest = static_cast<std::uint32_t>(pcm->iOrder);
    for (CM* pcmT = pcm + 1; pcmT < pcmEnd; pcmT++) {
        const std::uint32_t iOrder = static_cast<std::uint32_t>(pcmT->iOrder);
        const bool fBetter = iOrder > iorderBest;
        iorderBest = fBetter ? iOrder : iorderBest;
        pcmBest = fBetter ? pcmT : pcmBest;
    }
    if (pcmBest != pcm)
        VSwapCm(pcm, pcmBest);
}

// The note of a list that the full generator did not write (the root's
// legal moves): the first move with the largest key and the keyed moves.
inline GENNOTE GnoteOfScan(CM* pcm, const CM* pcmEnd) {
    GENNOTE gnote{pcm, 0, 0};
    for (; pcm < pcmEnd; pcm++) {
        gnote.ccmKeyed += pcm->iOrder != 0;
        if (pcm->iOrder > gnote.iorderBest) {
            gnote.iorderBest = pcm->iOrder;
            gnote.pcmBest = pcm;
        }
    }
    return gnote;
}

// Raises a move's key and keeps the list's note true, its best key too: the
// raised move may now be the first with the largest key, and may be newly
// keyed. Keys are never negative, so the signed comparison is the
// selection's unsigned one.
inline void VMarkCm(CM* pcm, std::int32_t iorderMark, GENNOTE* pgnote) {
    pgnote->ccmKeyed += pcm->iOrder == 0;
    pcm->iOrder |= iorderMark;
    if (pcm->iOrder > pgnote->iorderBest ||
        (pcm->iOrder == pgnote->iorderBest && pcm < pgnote->pcmBest)) {
        pgnote->pcmBest = pcm;
        pgnote->iorderBest = pcm->iOrder;
    }
}

// Raises the ordering key of the first move that a table entry names. The
// entry is read as it is now: since the probe, this node's null move (or
// another thread) may have stored another position's move there, which
// then most likely matches no move of the list, and can do no more harm
// than order it.
inline void VMarkHashMove(CM* pcm, const CM* pcmEnd, const HASHE* phashe, GENNOTE* pgnote) {
    const HASHD hashd = HashdOfHashe(phashe);
    for (; pcm < pcmEnd; pcm++) {
        if (pcm->isqFrom == hashd.isqFrom && pcm->isqTo == hashd.isqTo &&
            static_cast<int>(pcm->cmf & cmfPROMOTE) == hashd.pcPromote) {
            VMarkCm(pcm, iorderHASH, pgnote);
            return;
        }
    }
}

// Marks the previous iteration's move at this ply and the table's moves.
inline void VMarkPreferred(STE* pste, CM* pcmFirst, const CM* pcmEnd, GENNOTE* pgnote) {
    if (pste->cmPvPrev.isqFrom != isqNIL) {
        for (CM* pcm = pcmFirst; pcm < pcmEnd; pcm++) {
            if (pcm->isqFrom == pste->cmPvPrev.isqFrom && pcm->isqTo == pste->cmPvPrev.isqTo &&
                pcm->cmf == pste->cmPvPrev.cmf) {
                VMarkCm(pcm, iorderPV, pgnote);
                break;
            }
        }
        pste->cmPvPrev.isqFrom = isqNIL;
    }
    if (pste->phashe1 != nullptr)
        VMarkHashMove(pcmFirst, pcmEnd, pste->phashe1, pgnote);
    if (pste->phashe0 != nullptr)
        VMarkHashMove(pcmFirst, pcmEnd, pste->phashe0, pgnote);
}

// The position key after a move of pste, for a prefetch only: it leaves out
// a castling's rook, a promotion's new kind and an en passant victim, so
// those few moves fetch a bucket they will not probe.
inline HASHK HashkAfterMove(const CON* pcon, const STE* pste, const CM* pcm) {
    const int co = pste->co;
    const PI* ppi = pcon->rgsq[pcm->isqFrom].ppi;
    HASHK hashk = pste->hashk ^ hashkSIDE ^ rghashkPc[ppi->pc][co][pcm->isqFrom] ^
                  rghashkPc[ppi->pc][co][pcm->isqTo];
    if (const PI* ppiVictim = pcon->rgsq[pcm->isqTo].ppi)
        hashk ^= rghashkPc[ppiVictim->pc][co ^ 1][pcm->isqTo];
    return hashk;
}

// The move picker of a main-search node: it hands out the node's moves in
// the order they are searched. The list's note (from the generator, or from
// a scan at the root) and the marks of the previous iteration's move and
// the table's moves, which keep it true, give the first move without a
// scan. The next icmSELECTED - 1 moves are chosen by a partial selection
// sort, one position at a time; each selection brings a keyed move to its
// position while one is left, so once none is left among the later moves
// all their keys are 0, every selection would leave the list as it is, and
// the scans are skipped: the list's order is the same. The later moves come
// in the order the list then has.
//
// A node with depth left searches its moves' positions with the main
// search, which probes the table first: there each move is chosen, and its
// bucket fetched, while the move before it is searched (the look-ahead).
// That search leaves this list alone (its own lists lie beyond this one's
// end), so the choice is the one that would be made after it. A node
// without depth left chooses each move when it comes to it, and makes no
// choice for a move that a cut-off leaves unsearched.
struct PICKER {
    CM* pcm;                  // the move picked last
    const CM* pcmEnd;         // the list's end
    const CM* pcmSelectEnd;   // the end of the positions chosen by key
    int ccmKeyed;             // moves with a non-zero key after the chosen ones
    bool fLookAhead;          // each move is chosen and fetched one move early
};

// Brings the move with the largest key from pcm on to pcm, while a keyed
// move is left among them, for the first icmSELECTED positions.
inline void VSelectAt(PICKER* ppick, CM* pcm) {
    if (pcm >= ppick->pcmSelectEnd || ppick->ccmKeyed <= 0)
        return;
    VSelectBest(pcm, ppick->pcmEnd);
    if (pcm->iOrder != 0)
        ppick->ccmKeyed--;
}

// The look-ahead from pcm, the move about to be searched: the move after it
// is chosen and its bucket fetched.
inline void VPickAhead(PICKER* ppick, const CON* pcon, const STE* pste, CM* pcm) {
    if (pcm + 1 < ppick->pcmEnd) {
        VSelectAt(ppick, pcm + 1);
        VPrefetchHashe(HashkAfterMove(pcon, pste, pcm + 1));
    }
}

// The first move of the node's list (nullptr for an empty list), after the
// marks: the note's move, brought to the front without a scan. *pgnote is
// the list's note; it stays a record of its own, which the generator
// writes out of line, so that the picker's fields can stay in registers.
inline CM* PcmFirstPick(PICKER* ppick, const CON* pcon, STE* pste, GENNOTE* pgnote) {
    CM* pcm = pste->pcmFirst;
    ppick->pcm = pcm;
    ppick->pcmEnd = (pste + 1)->pcmFirst;
    ppick->pcmSelectEnd = pcm + icmSELECTED;
    ppick->fLookAhead = pste->plyDepth > 0;
    VMarkPreferred(pste, pcm, ppick->pcmEnd, pgnote);
    if (pcm >= ppick->pcmEnd)
        return nullptr;
    if (pgnote->pcmBest != pcm)
        VSwapCm(pcm, pgnote->pcmBest);
    ppick->ccmKeyed = pgnote->ccmKeyed - (pcm->iOrder != 0);
    if (ppick->fLookAhead) {
        VPrefetchHashe(HashkAfterMove(pcon, pste, pcm));
        VPickAhead(ppick, pcon, pste, pcm);
    }
    return pcm;
}

// The next move of the list, or nullptr after its last.
inline CM* PcmNextPick(PICKER* ppick, const CON* pcon, const STE* pste) {
    CM* pcm = ++ppick->pcm;
    if (pcm >= ppick->pcmEnd)
        return nullptr;
    if (!ppick->fLookAhead)
        VSelectAt(ppick, pcm);
    else
        VPickAhead(ppick, pcon, pste, pcm);
    return pcm;
}
