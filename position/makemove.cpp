// makemove.cpp: the random keys, make and unmake, and the full key.
#include "position/makemove.h"

#include "platform/winlayer.h"
#include "position/position.h"

HASHK rghashkPc[6][2][csqBOARD];
HASHK rghashkEp[8];
HASHK rghashkCf[17];

// Castling rights that survive a move from or to each square.
const std::int32_t rgcfMask[csqBOARD] = {
    13, 15, 15, 15, 12, 15, 15, 14, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
     7, 15, 15, 15,  3, 15, 15, 11, 15, 15, 15, 15, 15, 15, 15, 15,
};

namespace {

// One key from three draws: 45 significant bits.
HASHK HashkRandom() {
    const HASHK r1 = static_cast<HASHK>(IRand());
    const HASHK r2 = static_cast<HASHK>(IRand());
    const HASHK r3 = static_cast<HASHK>(IRand());
    return r1 ^ (r2 << 15) ^ (r3 << 30);
}

}  // namespace

void VInitHashk() {
    for (int pc = pcPAWN; pc <= pcKING; pc++)
        for (int co = coWHITE; co <= coBLACK; co++)
            for (int isq = 0; isq < csqBOARD; isq++)
                rghashkPc[pc][co][isq] = FIsqOnBoard(isq) ? HashkRandom() : 0;
    for (HASHK& hashk : rghashkEp)
        hashk = HashkRandom();
    for (HASHK& hashk : rghashkCf)
        hashk = HashkRandom();
}

void VMakeMove(CON* pcon, STE* pste, const CM* pcm) { VMakeMoveInline(pcon, pste, pcm); }

void VUnmakeMove(CON* pcon, STE* pste, const CM* pcm) { VUnmakeMoveInline(pcon, pste, pcm); }

HASHK HashkFull(CON* pcon, STE* pste) {
    HASHK hashk = pste->hashk ^ rghashkCf[pste->cf];
    if (pste->isqEp == isqNIL)
        return hashk;
    VGenLegalMoves(pcon, pste);
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        if (pcm->cmf & cmfEP) {
            hashk ^= rghashkEp[pste->isqEp & 15];
            break;
        }
    }
    return hashk;
}
