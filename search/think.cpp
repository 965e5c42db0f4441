// think.cpp: the think driver. One think is one or more passes: the first in
// the mode of the call (think or analyze), then, after the engine has moved
// with a predicted reply, a pondering pass on the position after that reply.
// Each pass deepens the main search iteration by iteration with an
// aspiration window of 50 around the last score.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "engine_thread/ethread.h"
#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "position/tables.h"
#include "search/rep.h"
#include "search/search.h"

int crepUsed = 0;

void VRepClear(CON* pcon) {
    pcon->rghashkRep.fill(0);
    crepUsed = 0;
}

namespace {

constexpr int plyITERMAX = 120;
constexpr VAL valASPIRATION = 50;

// Game positions that have occurred at least twice (compared by full key)
// become draws when the search meets them again.
void VSeedRepetitions(CON* pcon) {
    VRepClear(pcon);
    const GAME& game = pcon->game;
    for (int i = 0; i <= game.ccm; i++) {
        for (int j = i + 1; j <= game.ccm; j++) {
            if (game.arghashkFull[i] == game.arghashkFull[j]) {
                if (!FRepFind(pcon, game.arghashk[i]))
                    FRepInsert(pcon, game.arghashk[i]);
                break;
            }
        }
    }
}

// The previous variation as move hints, one per ply.
void VLayOutHints(CON* pcon) {
    const STE* psteRoot = &pcon->rgste[0];
    for (int iste = 0; iste < csteMAX; iste++)
        pcon->rgste[iste].cmPvPrev = iste < psteRoot->ccmPv ? psteRoot->rgcmPv[iste] : cmNIL;
}

// One search of the root with the given window and depth, the previous
// variation laid out as move hints.
VAL ValSearchRoot(CON* pcon, VAL valAlpha, VAL valBeta, int plyDepth) {
    STE* psteRoot = &pcon->rgste[0];
    psteRoot->valAlpha = valAlpha;
    psteRoot->valBeta = valBeta;
    psteRoot->plyDepth = plyDepth;
    VLayOutHints(pcon);
    return ValSearch(pcon, psteRoot);
}

// Ends a pass that plays no move; a pondering pass takes its predicted
// reply back out of the game.
void VEndWithoutMove(CON* pcon) {
    if (pcon->smode == smodePonder)
        VUndoMove(pcon);
    pcon->smode = smodeIdle;
}

// A think whose whole budget ran out before even one root move had a score
// plays the move that was being searched, the first in the search's order
// (the root's moves are legal ones); with no score there is nothing to
// resign or to judge a draw offer by.
void VTakeUnscoredMove(CON* pcon) {
    STE* psteRoot = &pcon->rgste[0];
    if (!pcon->fTimeout || psteRoot->ccmPv > 0 || CcmOfSte(psteRoot) == 0)
        return;
    psteRoot->rgcmPv[0] = psteRoot->pcmFirst[0];
    psteRoot->ccmPv = 1;
    pcon->valLast = 0;
}

bool FResign(const CON* pcon) {
    const STE* pste = &pcon->rgste[0];  // after the engine's move: "us" is the opponent
    return pcon->fResign != 0 && pcon->valLast < -1200 &&
           static_cast<std::uint32_t>(pcon->tmThem) >= 30000 && pste->plyFifty <= 10 &&
           (pste->valMatThem + pste->valPawnThem) - (pste->valMatUs + pste->valPawnUs) <= -550;
}

}  // namespace

void VAnnounceMove(CON*, const char* szMove) {
    VSendToWinboard("%s %s", iProtover.load() > 1 ? "move" : "1. ...", szMove);
    coToMove.fetch_xor(1);
}

int FAcceptDraw(CON* pcon, STE* pste) {
    if (pste->valMatThem + pste->valPawnThem == 0)
        return 1;
    if (pste->valPawnUs != 0 || pste->valPawnThem != 0)
        return 0;
    if (pcon->valLast >= 100)
        return 0;
    if (static_cast<std::uint32_t>(pcon->tmThem) < 30000)
        return 0;
    const VAL valEngine = pste->valMatThem;
    const VAL valOpp = pste->valMatUs;
    if (valEngine == valOpp && valEngine <= 950)
        return 1;
    if (valEngine == 320 && valOpp == 550)
        return 1;
    if (valEngine == 550 && valOpp == 870)
        return 1;
    return 0;
}

void VThink(CON* pcon, int tmUs, int tmThem) {
    STE* psteRoot = &pcon->rgste[0];
    if (pcon->fLowPriority)
        VLowPriority();
    pcon->tmUs = tmUs;
    pcon->tmThem = tmThem;
    pcon->fAbort = 0;
    pcon->smode = tmUs == -1 ? smodeAnalyze : smodeThink;

    for (;;) {  // one pass
        pcon->fTimeout = 0;
        pcon->tmStart = TmNow();
        if (pcon->smode == smodeThink)
            VSetTime(pcon);
        psteRoot->ccmPv = 0;
        VSeedRepetitions(pcon);
        if (pcon->smode == smodeThink) {
            VDrawCheck(pcon);
            if (FBookMove(pcon)) {
                pcon->smode = smodeIdle;
                return;
            }
        }
        seqSearch++;
        pcon->cnode = 0;
        pcon->cnodePoll = 2000;

        // Iterative deepening.
        VAL valAlpha = -valINFINITY;
        VAL valBeta = valINFINITY;
        int plyDepth = 0;
        VAL val = 0;
        for (;;) {
            pcon->plyIter = plyDepth + 1;  // iteration k searches the root at depth k - 1
            val = ValSearchRoot(pcon, valAlpha, valBeta, plyDepth);
            if (!pcon->fAbort && !pcon->fTimeout && (val <= valAlpha || val >= valBeta)) {
                // Outside the window: report a fail low (the root reported
                // its fail high itself) and search the depth again in full.
                if (val <= valAlpha)
                    VDumpPv(pcon, pcon->plyIter, val, pvkLOW);
                val = ValSearchRoot(pcon, -valINFINITY, valINFINITY, plyDepth);
            }
            plyDepth++;
            if (pcon->fAbort) {
                VEndWithoutMove(pcon);
                return;
            }
            if (pcon->fTimeout)
                break;
            pcon->pvkLast = pvkPV;
            pcon->valLast = val;
            if (val == -valMATE || val == valMATE - 1)
                break;
            if ((pcon->smode == smodeThink || pcon->smode == smodePonder) && pcon->plyMax > 0 &&
                pcon->plyMax <= pcon->plyIter)
                break;
            valAlpha = val - valASPIRATION;
            valBeta = val + valASPIRATION;
            if (pcon->plyIter >= plyITERMAX)
                break;
        }

        if (pcon->smode != smodeThink) {
            VEndWithoutMove(pcon);
            return;
        }
        VTakeUnscoredMove(pcon);

        // Play the move.
        const int coEngine = psteRoot->co;
        char szMove[8] = "";
        char szPonder[8] = "";
        if (psteRoot->ccmPv > 0) {
            VCmToSz(&psteRoot->rgcmPv[0], szMove);
            if (psteRoot->ccmPv >= 2 && pcon->fPonder)
                VCmToSz(&psteRoot->rgcmPv[1], szPonder);
        }
        if (szMove[0] == '\0') {  // no legal move at the root
            if (pcon->fTimeout || pcon->valLast != -valMATE)
                VStalemate(coEngine);
            else
                VMates(coEngine ^ 1);
            pcon->smode = smodeIdle;
            return;
        }
        if (!FAdvance(pcon, szMove)) {  // the game record is full
            VPrSendResult("1/2-1/2", "Game record full");
            pcon->smode = smodeIdle;
            return;
        }
        if (pcon->fDrawOffered) {
            if (FAcceptDraw(pcon, psteRoot))
                VPrOfferDraw();
            pcon->fDrawOffered = 0;
        } else if (FResign(pcon)) {
            const int coOpp = psteRoot->co;
            char szResult[16];
            char szReason[32];
            std::snprintf(szResult, sizeof szResult, "%d-%d", coOpp ^ 1, coOpp);
            std::snprintf(szReason, sizeof szReason, "%s resigns",
                          coEngine == coWHITE ? "White" : "Black");
            VPrSendResult(szResult, szReason);
            pcon->smode = smodeIdle;
            return;
        }
        VAnnounceMove(pcon, szMove);
        if (!pcon->fTimeout && val == valMATE - 1) {
            VMates(coEngine);
            pcon->smode = smodeIdle;
            return;
        }
        VDrawCheck(pcon);
        const int coOpp = psteRoot->co;
        if (!FAttackedInline(pcon, IsqKing(pcon, coOpp), coEngine)) {
            VGenLegalMoves(pcon, psteRoot);
            if (CcmOfSte(psteRoot) == 0)
                VStalemate(coOpp);
        }
        if (szPonder[0] == '\0') {
            pcon->smode = smodeIdle;
            return;
        }
        // Ponder on the predicted reply: its SAN for the hint, then play it.
        char szSan[16] = "";
        VGenMoves(pcon, psteRoot, 0);
        for (const CM* pcm = psteRoot->pcmFirst; pcm < (psteRoot + 1)->pcmFirst; pcm++) {
            char sz[8];
            VCmToSz(pcm, sz);
            if (std::strcmp(sz, szPonder) == 0) {
                SAN san;
                VCmToSan(pcon, psteRoot, pcm, &san);
                VSanToSz(&san, szSan);
                break;
            }
        }
        if (!FAdvance(pcon, szPonder)) {
            pcon->smode = smodeIdle;
            return;
        }
        std::snprintf(pcon->szPonder, sizeof pcon->szPonder, "%s", szPonder);
        if (pcon->fPost)
            VPrSendHint(szSan);
        pcon->smode = smodePonder;
    }
}
