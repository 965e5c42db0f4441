// prot_e.cpp: the engine-side work behind the engine commands: game moves,
// ponder hits, take-backs, hints, status, setup and the settings the
// commands change.
#include <cstdio>
#include <cstring>

#include "engine_thread/ethread.h"
#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "position/position.h"
#include "search/search.h"

void* PvPrEngineInit(int argc, char** argv) { return PconInitEngine(argc, argv); }

void VPrAbort(CON* pcon) { pcon->fAbort = 1; }

int FPrAdvance(CON* pcon, const char* szMove) { return FAdvance(pcon, szMove); }

// The opponent played the predicted reply: the pondering search goes on as
// a normal think, its budget counted from the start of the pondering pass.
int FPrPonderHit(CON* pcon, const char* szMove, int tmUs, int tmThem) {
    if (pcon->smode != smodePonder || std::strcmp(szMove, pcon->szPonder) != 0)
        return 0;
    pcon->smode = smodeThink;
    pcon->tmUs = tmUs;
    pcon->tmThem = tmThem;
    VSetTime(pcon);
    return 1;
}

void VPrUndoMove(CON* pcon) { VUndoMove(pcon); }

void VPrHint(CON* pcon) {
    if (pcon->smode == smodePonder && pcon->szPonder[0] != '\0')
        VPrSendHint(pcon->szPonder);
}

void VPrAnalyze(CON* pcon) { VThink(pcon, -1, -1); }

void VPrSetPost(CON* pcon, int f) { pcon->fPost = f; }

void VPrSetPonder(CON* pcon, int f) { pcon->fPonder = f; }

void VPrMoveNow(CON* pcon) {
    pcon->tmEnd = pcon->tmStart;
    pcon->tmExtra = 0;
}

void VPrDrawOffered(CON* pcon) { pcon->fDrawOffered = 1; }

void VPrRating(CON*, long lMine, long lOpp) {
    VPrSendComment("My rating is %ld; opponent's rating is %ld.", lMine, lOpp);
}

void VPrIcs(CON*, const char* szServer) { VPrSendComment("I am playing on: %s", szServer); }

int FPrSetboard(CON* pcon, const char* szFen) {
    VClearHashe();
    VClearHashp();
    pcon->fDrawOffered = 0;
    return FInitCon(pcon, szFen);
}

void VPrSetTimeControl(CON* pcon, int cMoves, int tmBase, int tmInc) {
    VSetTimeControl(pcon, cMoves, tmBase, tmInc);
}

void VPrThink(CON* pcon, int tmUs, int tmThem) { VThink(pcon, tmUs, tmThem); }

int FPrStatus(CON* pcon, STAT* pstat) {
    pstat->tmElapsed = TmNow() - pcon->tmStart;
    pstat->cnode = pcon->cnode;
    pstat->plyIter = pcon->plyIter;
    pstat->ccmLeft = pcon->ccmRoot - pcon->icmRoot;
    pstat->ccmRoot = pcon->ccmRoot;
    std::snprintf(pstat->szCmRoot, sizeof pstat->szCmRoot, "%s", pcon->szCmRoot);
    return 1;
}
