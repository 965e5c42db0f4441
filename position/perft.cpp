// perft.cpp: leaf counts of the legal-move tree.
#include "position/perft.h"

#include "position/makemove.h"
#include "position/tables.h"

std::uint64_t CnodePerft(CON* pcon, STE* pste, int plyDepth) {
    VGenLegalMoves(pcon, pste);
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    if (plyDepth <= 1)
        return plyDepth == 1 ? static_cast<std::uint64_t>(pcmEnd - pste->pcmFirst) : 1;
    std::uint64_t cnode = 0;
    STE* psteNext = pste + 1;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        VMakeMoveInline(pcon, pste, pcm);
        psteNext->fInCheck = FAttackedInline(pcon, IsqKing(pcon, psteNext->co), pste->co);
        cnode += CnodePerft(pcon, psteNext, plyDepth - 1);
        VUnmakeMoveInline(pcon, pste, pcm);
    }
    return cnode;
}

void VInitPositionTables() {
    static bool fDone = false;
    if (fDone)
        return;
    fDone = true;
    VInitAttackData();
    VInitHashk();
}
