// eval.h: the static evaluation, the pawn-structure term, and the table the
// pawn-hash setting reserves.
#pragma once

#include <cstdint>

#include "position/position.h"

// The score of the entry's position for its side to move, within the
// entry's window: material first (the lazy exits below), then the pawn
// structure (remembered per ply with its pawn key), then piece-square sums
// by game phase with the king's shelter and two fixed penalties.
VAL ValEval(CON* pcon, STE* pste);

// Sizes and reserves the table of the pawn-hash setting, with its size
// comment; 0 when the memory cannot be had. Nothing reads or writes the
// table (the pawn term is computed from the pawns directly, eval/pawns.cpp):
// it is reserved and reported so that the setting and the option keep their
// meaning.
int FInitHashp(CON* pcon, std::int32_t cbMax);
// The pawn-structure term of the position on the board (from its pawn sets),
// from white's point of view.
VAL ValPawns(const CON* pcon);
// The most that the pawn-structure term takes off a side for one pawn (an
// isolated doubled pawn); no pawn ever adds to it.
inline constexpr VAL valPAWNWORST = 12;

// The evaluation's margin: a score this far outside the window is taken
// without the piece terms.
inline constexpr VAL valLAZY = 300;

// The evaluation's first exits, which material alone decides: the pawn term
// costs each side at most valPAWNWORST a pawn and never gains it anything,
// so a side this far ahead or behind whatever the term is scored by the
// window's bound without looking the term up. lazyBETA: ValEval returns
// beta at once; lazyALPHA: alpha; lazyNONE: it looks further.
enum : int { lazyNONE = 0, lazyBETA = 1, lazyALPHA = 2 };
inline int LazyOfMaterial(VAL valMatUs, VAL valPawnUs, VAL valMatThem, VAL valPawnThem,
                          VAL valAlpha, VAL valBeta) {
    const VAL valMaterial = valMatUs + valPawnUs - valMatThem - valPawnThem;
    if (valMaterial - valPAWNWORST * (valPawnUs / rgvalPc[pcPAWN]) - valLAZY >= valBeta)
        return lazyBETA;
    if (valMaterial + valPAWNWORST * (valPawnThem / rgvalPc[pcPAWN]) + valLAZY <= valAlpha)
        return lazyALPHA;
    return lazyNONE;
}

// Whether the position after the capture pcm of pste stands pat at once on
// its material alone (the evaluation's first lazy exit at its beta), worked
// out from the material before the move, the victim and the promotion: the
// capture search counts such a child without making the move.
inline bool FStandsPatAfterCapture(const CON* pcon, const STE* pste, const CM* pcm) {
    const std::uint32_t cmf = pcm->cmf;
    const int pcVictim = (cmf & cmfEP) ? pcPAWN : pcon->rgsq[pcm->isqTo].ppi->pc;
    // The child's material, as make writes it.
    VAL valMatUs = pste->valMatThem;
    VAL valPawnUs = pste->valPawnThem;
    VAL valMatThem = pste->valMatUs;
    VAL valPawnThem = pste->valPawnUs;
    VLoseMaterial(&valMatUs, &valPawnUs, pcVictim);
    if (const int pcPromote = cmf & cmfPROMOTE)
        VPromoteMaterial(&valMatThem, &valPawnThem, pcPromote);
    return LazyOfMaterial(valMatUs, valPawnUs, valMatThem, valPawnThem, -pste->valBeta,
                          -pste->valAlpha) == lazyBETA;
}
