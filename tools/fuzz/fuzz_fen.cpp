// fuzz_fen.cpp: position setup from arbitrary text. Every text FInitCon
// accepts must give a position the whole-position validator accepts; every
// pseudo-legal move, two plies deep, must make and unmake back to the same
// board with keys and material that agree; every legal move must have a
// coordinate text and a SAN text of its own (at most seven characters), and
// must play as a game move and be taken back by the replay of the game.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "position/makemove.h"
#include "engine_thread/ethread.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

// The search keeps this many free slots of the move stack before it
// generates the moves of a node: no position may have more.
constexpr int ccmMOST = 320;

void VCheckMovesBelow(CON* pcon, STE* pste, int cplyLeft) {
    VGenMoves(pcon, pste, 0);
    FUZZ_CHECK(CcmOfSte(pste) <= ccmMOST);
    const FUZZBOARD fbBefore = FuzzBoardOf(pcon);
    const int co = pste->co;
    for (CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        FUZZ_CHECK(FIsqOnBoard(pcm->isqFrom) && FIsqOnBoard(pcm->isqTo));
        const PI* ppi = pcon->rgsq[pcm->isqFrom].ppi;
        FUZZ_CHECK(ppi != nullptr && ppi->co == co);
        VMakeMove(pcon, pste, pcm);
        // A move that captures a king leaves a position without one, which
        // the validator refuses: only the quiescence search goes there, and
        // never below it.
        const bool fKingTaken = (pcm->cmf & cmfCAPTURE) && pste->ppiCaptured->pc == pcKING;
        FUZZ_CHECK(fKingTaken || FPositionOk(pcon, pste + 1));
        if (cplyLeft > 1 && !fKingTaken && !FInCheck(pcon, co)) {
            (pste + 1)->fInCheck = FInCheck(pcon, co ^ 1);
            VCheckMovesBelow(pcon, pste + 1, cplyLeft - 1);
        }
        VUnmakeMove(pcon, pste, pcm);
        FUZZ_CHECK(FSameBoard(fbBefore, FuzzBoardOf(pcon)));
    }
    // The capture-only list is the captures of the full list, in order.
    std::vector<CM> vcmCaptures;
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++)
        if (pcm->cmf & cmfCAPTURE)
            vcmCaptures.push_back(*pcm);
    VGenMoves(pcon, pste, 1);
    FUZZ_CHECK(CcmOfSte(pste) == static_cast<int>(vcmCaptures.size()));
    for (int icm = 0; icm < CcmOfSte(pste); icm++) {
        const CM& cm = pste->pcmFirst[icm];
        FUZZ_CHECK(cm.isqFrom == vcmCaptures[icm].isqFrom && cm.isqTo == vcmCaptures[icm].isqTo &&
                   cm.cmf == vcmCaptures[icm].cmf && cm.iOrder == vcmCaptures[icm].iOrder);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VFuzzQuietStdout();
    VFuzzInitChess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb) {
    if (cb > 1024)
        return 0;
    const std::string szFen(reinterpret_cast<const char*>(pb), cb);
    CON* pcon = &conMain;
    STE* pste = PsteRoot(pcon);
    if (!FInitCon(pcon, szFen.c_str()))
        return 0;
    FUZZ_CHECK(std::strlen(pcon->game.szFen) < sizeof pcon->game.szFen);
    FUZZ_CHECK(FPositionOk(pcon, pste));
    FUZZ_CHECK(pste->fInCheck == static_cast<int>(FInCheck(pcon, pste->co)));
    FUZZ_CHECK(pcon->game.ccm == 0 && pcon->game.arghashk[0] == pste->hashk);
    FUZZ_CHECK(pcon->game.arghashkFull[0] == HashkFull(pcon, pste));
    FUZZ_CHECK(pcon->game.nMoveStart >= 1 && pcon->game.coStart == pste->co);
    FUZZ_CHECK(pste->isqEp == isqNIL || FIsqOnBoard(pste->isqEp));
    FUZZ_CHECK(pste->cf >= 0 && pste->cf <= 15);

    VCheckMovesBelow(pcon, pste, 2);

    // Legal moves: distinct texts in both notations, each a game move.
    const FUZZBOARD fbRoot = FuzzBoardOf(pcon);
    const HASHK hashkRoot = pste->hashk;
    VGenLegalMoves(pcon, pste);
    std::vector<CM> vcmLegal(pste->pcmFirst, (pste + 1)->pcmFirst);
    std::set<std::string> setszCoord;
    std::set<std::string> setszSan;
    for (const CM& cm : vcmLegal) {
        char szSan[16];
        char szCoord[8];
        SAN san;
        VCmToSan(pcon, pste, &cm, &san);
        VSanToSz(&san, szSan);
        VCmToSz(&cm, szCoord);
        FUZZ_CHECK(std::strlen(szSan) >= 2 && std::strlen(szSan) <= 7);
        FUZZ_CHECK(setszCoord.insert(szCoord).second);
        FUZZ_CHECK(setszSan.insert(szSan).second);
        FUZZ_CHECK(FSameBoard(fbRoot, FuzzBoardOf(pcon)));
    }
    for (const CM& cm : vcmLegal) {
        char szCoord[8];
        VCmToSz(&cm, szCoord);
        FUZZ_CHECK(FAdvance(pcon, szCoord));
        FUZZ_CHECK(FPositionOk(pcon, pste));
        FUZZ_CHECK(pcon->game.ccm == 1 && pcon->game.arghashk[1] == pste->hashk);
        FUZZ_CHECK(pcon->game.arghashkFull[1] == HashkFull(pcon, pste));
        VUndoMove(pcon);
        FUZZ_CHECK(pcon->game.ccm == 0 && pste->hashk == hashkRoot);
        FUZZ_CHECK(FSameBoard(fbRoot, FuzzBoardOf(pcon)));
    }
    return 0;
}
