// perft.cpp: leaf counts of the legal-move tree, two ways, both with the
// engine's own generator. CnodePerft finds the checks and pins of each node
// once with the legality module (position/legal.h), keeps the legal moves of
// the full generator's list without making them, and counts the last ply
// without playing it. CnodePerftMakeAll makes and unmakes every move of the
// legal generator (VGenLegalMoves), so it checks make and unmake too.
#include "position/perft.h"

#include "position/legal.h"
#include "position/makemove.h"

namespace {

// The legal moves of the entry's list, counted. Out of check and without a
// pin only a king's move or an en passant capture can be illegal, and the
// king's moves come first: the generator takes the pieces in list order, and
// the king is its colour's first.
std::uint64_t CcmLegal(CON* pcon, STE* pste, const CHECKS& checks) {
    const CM* pcm = pste->pcmFirst;
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    std::uint64_t ccm = 0;
    if (FInCheckOf(checks) || checks.bbPinned != 0) {
        for (; pcm < pcmEnd; pcm++)
            ccm += FLegalMove(pcon, pste, pcm, checks);
        return ccm;
    }
    ccm = static_cast<std::uint64_t>(pcmEnd - pcm);
    for (; pcm < pcmEnd && pcm->isqFrom == checks.isqKing; pcm++)
        ccm -= !FLegalMove(pcon, pste, pcm, checks);
    if (pste->isqEp == isqNIL)
        return ccm;
    for (; pcm < pcmEnd; pcm++)
        if (pcm->cmf & cmfEP)
            ccm -= !FLegalMove(pcon, pste, pcm, checks);
    return ccm;
}

// The leaves below a legal position (its side not to move not attacked):
// the full generator's moves that the legality module keeps.
std::uint64_t CnodeLegal(CON* pcon, STE* pste, int plyDepth) {
    const CHECKS checks = ChecksOf(pcon, pste->co);
    pste->fInCheck = FInCheckOf(checks);
    VGenMoves(pcon, pste, 0);
    if (plyDepth == 1)
        return CcmLegal(pcon, pste, checks);
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    std::uint64_t cnode = 0;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        if (!FLegalMove(pcon, pste, pcm, checks))
            continue;
        VMakeMoveInline(pcon, pste, pcm);
        cnode += CnodeLegal(pcon, pste + 1, plyDepth - 1);
        VUnmakeMoveInline(pcon, pste, pcm);
    }
    return cnode;
}

}  // namespace

std::uint64_t CnodePerft(CON* pcon, STE* pste, int plyDepth) {
    if (plyDepth <= 0)
        return 1;
    if (FLegalPosition(pcon, pste))
        return CnodeLegal(pcon, pste, plyDepth);
    // A set-up position whose side not to move is in check: its legal moves
    // (the capture of the king is none) lead to legal positions.
    VGenLegalMoves(pcon, pste);
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    if (plyDepth == 1)
        return static_cast<std::uint64_t>(pcmEnd - pste->pcmFirst);
    std::uint64_t cnode = 0;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        VMakeMoveInline(pcon, pste, pcm);
        cnode += CnodeLegal(pcon, pste + 1, plyDepth - 1);
        VUnmakeMoveInline(pcon, pste, pcm);
    }
    return cnode;
}

std::uint64_t CnodePerftMakeAll(CON* pcon, STE* pste, int plyDepth) {
    VGenLegalMoves(pcon, pste);
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    if (plyDepth <= 1)
        return plyDepth == 1 ? static_cast<std::uint64_t>(pcmEnd - pste->pcmFirst) : 1;
    std::uint64_t cnode = 0;
    STE* psteNext = pste + 1;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        VMakeMoveInline(pcon, pste, pcm);
        psteNext->fInCheck = FAttackedNow(pcon, IsqKing(pcon, psteNext->co), pste->co);
        cnode += CnodePerftMakeAll(pcon, psteNext, plyDepth - 1);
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
