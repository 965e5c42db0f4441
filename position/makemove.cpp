// makemove.cpp: the random keys, make and unmake, and the full key.
#include "position/makemove.h"

#include "platform/winlayer.h"
#include "position/position.h"

// Holds the random tables behind the position keys and combines them. Make updates the running key
// for piece placement and side to move only; castling rights and the en-passant file stay out of
// it until HashkFull adds them. VInitHashk must fill the tables before any key is taken.
HASHK rghashkPc[cpcKINDS][2][csqBOARD];
HASHK rghashkEp[cfileBOARD];
HASHK rghashkCf[chashkCF];

namespace {

// A move from or to a king's or a rook's starting square ends the rights
// that need that piece there.
constexpr std::array<std::int32_t, csqBOARD> RgcfMask() {
    std::array<std::int32_t, csqBOARD> rgcf{};
    rgcf.fill(cfALL);
    rgcf[isqA1] = cfALL & ~cfE1C1;
    rgcf[isqE1] = cfALL & ~(cfE1G1 | cfE1C1);
    rgcf[isqH1] = cfALL & ~cfE1G1;
    rgcf[isqA8] = cfALL & ~cfE8C8;
    rgcf[isqE8] = cfALL & ~(cfE8G8 | cfE8C8);
    rgcf[isqH8] = cfALL & ~cfE8G8;
    return rgcf;
}
static_assert(RgcfMask()[isqA1] == 13 && RgcfMask()[isqE1] == 12 && RgcfMask()[isqH1] == 14);
static_assert(RgcfMask()[isqA8] == 7 && RgcfMask()[isqE8] == 3 && RgcfMask()[isqH8] == 11);

}  // namespace

// Make ANDs the masks of both squares: a rook from h1 taking on h8 turns 15 into 15 & 14 & 11 =
// 10, ending one right of each side.
constinit const std::array<std::int32_t, csqBOARD> rgcfMask = RgcfMask();

namespace {

// One key from three draws: 45 significant bits.
HASHK HashkRandom() {
    const HASHK r1 = static_cast<HASHK>(IRand());
    const HASHK r2 = static_cast<HASHK>(IRand());
    const HASHK r3 = static_cast<HASHK>(IRand());
    return r1 ^ (r2 << 15) ^ (r3 << 30);
}

}  // namespace

// A second run would leave keys already held in STEs stale.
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
    // This rewrites the entry's move list, so a caller must not be walking it.
    VGenLegalMoves(pcon, pste);
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        // Two pawns may both have the capture; stopping at the first keeps a second XOR from
        // cancelling the file's key.
        if (pcm->cmf & cmfEP) {
            hashk ^= rghashkEp[FileIsq(pste->isqEp)];
            break;
        }
    }
    return hashk;
}
