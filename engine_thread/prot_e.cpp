// prot_e.cpp: the engine-side work behind the engine commands: game moves,
// ponder hits, take-backs, hints, status, setup and the settings the
// commands change.
#include <climits>
#include <cstdio>
#include <cstring>

#include "book/book.h"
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
    pcon->fDrawOffered = 0;
    return FInitCon(pcon, szFen);
}

void VPrSetTimeControl(CON* pcon, int cMoves, int tmBase, int tmInc) {
    VSetTimeControl(pcon, cMoves, tmBase, tmInc);
}

void VPrThink(CON* pcon, int tmUs, int tmThem) { VThink(pcon, tmUs, tmThem); }

int FPrStatus(CON* pcon, STAT* pstat) {
    pstat->tmElapsed = TmNow() - pcon->tmStart;
    pstat->cnode = CnodeOfSearch(pcon);
    pstat->plyIter = pcon->plyIter;
    pstat->ccmLeft = pcon->ccmRoot - pcon->icmRoot;
    pstat->ccmRoot = pcon->ccmRoot;
    std::snprintf(pstat->szCmRoot, sizeof pstat->szCmRoot, "%s", pcon->szCmRoot);
    return 1;
}

// ---------------------------------------------------------------------------
// For a UCI interface

namespace {

// The position being received: its set-up FEN, the moves announced and
// those taken so far. fCompare: every move taken so far is the game
// record's own (the new position extends the old one so far); fRefused: a
// move has been refused, and the rest are ignored.
struct UCIPOS {
    char szFen[cchFEN];
    int cmove;
    int imove;
    int fCompare;
    int fRefused;
};
UCIPOS uciposNew;  // engine thread only

// Keeps the first ccmKeep moves of the game: a position that does not
// extend the game is set up afresh, and the tables are cleared for it.
void VSetUpAfresh(CON* pcon, int ccmKeep) {
    VClearHashe();
    pcon->fDrawOffered = 0;
    VTruncateGame(pcon, ccmKeep);
}

// All the moves announced have come: a game record that still holds more
// than the new position (the interface took moves back) is cut to it.
void VEndPosition(CON* pcon) {
    if (uciposNew.fCompare && uciposNew.imove < pcon->game.ccm)
        VSetUpAfresh(pcon, uciposNew.imove);
    uciposNew.fCompare = 0;
}

// Takes one move of the position: the record's own move while they agree,
// else a new move for the game.
void VTakePositionMove(CON* pcon, const char* szMove) {
    const GAME& game = pcon->game;
    if (uciposNew.fCompare) {
        if (uciposNew.imove < game.ccm) {
            char szOld[8];
            VCmToSz(&game.argcm[uciposNew.imove], szOld);
            if (std::strcmp(szOld, szMove) == 0)
                return;
            VSetUpAfresh(pcon, uciposNew.imove);
        }
        uciposNew.fCompare = 0;
    }
    if (FAdvance(pcon, szMove))
        return;
    if (game.ccm >= ccmGAME)
        VPrSendComment("position: the game record is full at move %s; it and the moves after it are ignored",
                       szMove);
    else
        VPrSendComment("position: illegal move %s; it and the moves after it are ignored", szMove);
    uciposNew.fRefused = 1;
}

}  // namespace

void VPrPositionStart(CON* pcon, const char* szFen, int cmove) {
    std::snprintf(uciposNew.szFen, sizeof uciposNew.szFen, "%s", szFen);
    uciposNew.cmove = cmove < 0 ? 0 : cmove;
    uciposNew.imove = 0;
    uciposNew.fRefused = 0;
    uciposNew.fCompare = fValidPosition && std::strcmp(szFen, pcon->game.szFen) == 0;
    if (!uciposNew.fCompare) {
        // A new start: the tables are cleared, as for any set-up.
        fValidPosition = FPrSetboard(pcon, szFen);
        if (!fValidPosition) {
            VPrIllegalPosition();
            uciposNew.fRefused = 1;
        }
    }
    if (uciposNew.cmove == 0)
        VEndPosition(pcon);
}

void VPrPositionMoves(CON* pcon, char** rgszMove, int cszMove) {
    for (int isz = 0; isz < cszMove && uciposNew.imove < uciposNew.cmove; isz++) {
        if (!uciposNew.fRefused)
            VTakePositionMove(pcon, rgszMove[isz]);
        if (++uciposNew.imove == uciposNew.cmove)
            VEndPosition(pcon);
    }
}

int CmovePeriodForMovesToGo(const CON* pcon, int cmovesToGo) {
    // The budget counts the moves made in the period as it does (VSetTime).
    const int cmoveFirst = cmovesToGo < 2 ? 2 : cmovesToGo;
    for (int cmove = cmoveFirst; cmove <= cmoveCONTROLMAX; cmove++) {
        const std::uint32_t cmovePeriod = static_cast<std::uint32_t>(cmove);
        const std::uint32_t cmoveLeft = cmovePeriod - CmoveMadeInPeriod(pcon, cmovePeriod);
        if (cmoveLeft == static_cast<std::uint32_t>(cmovesToGo))
            return cmove;
    }
    return 0;
}

void VPrSetGoLimits(CON* pcon, const GOLIMITS* plim, int* ptmUs, int* ptmThem) {
    const bool fWhite = pcon->rgste[0].co == coWHITE;
    const int tmUs = fWhite ? plim->tmWhite : plim->tmBlack;
    const int tmThem = fWhite ? plim->tmBlack : plim->tmWhite;
    const int tmInc = fWhite ? plim->tmIncWhite : plim->tmIncBlack;
    if (plim->tmMove >= 0) {
        VSetTimeControl(pcon, 1, plim->tmMove, 0);
    } else if (tmUs >= 0) {
        // The whole game and an increment, unless the moves to the next
        // control are given: then a conventional control whose period ends
        // after that many moves.
        const int cmove = plim->cmovesToGo > 0 ? CmovePeriodForMovesToGo(pcon, plim->cmovesToGo) : 0;
        VSetTimeControl(pcon, cmove, tmUs, tmInc < 0 ? 0 : tmInc);
    } else if (tmThem >= 0) {
        VSetTimeControl(pcon, 0, 0, 0);  // the other side's clock only: no time of our own
    } else {
        VSetNoTimeControl(pcon);
    }
    pcon->plyMax = plim->plyDepth > 0 ? plim->plyDepth : 0;
    pcon->cnodeMax = plim->cnodes > 0 ? static_cast<std::uint64_t>(plim->cnodes) : 0;
    pcon->cmoveMate = plim->cmoveMate > 0 ? plim->cmoveMate : 0;
    if (pcon->cnodeMax != 0) {
        VClearHashe();
        seqSearch = 0;  // the table's ages as after start-up, too
    }
    *ptmUs = tmUs < 0 ? 0 : tmUs;
    *ptmThem = tmThem < 0 ? 0 : tmThem;
}

namespace {

// The texts of "go searchmoves", until the search takes them.
char rgszSearchMove[ccmROOTONLY][8];
int cszSearchMove;

}  // namespace

void VPrAddSearchMoves(CON*, char** rgszMove, int cszMove) {
    for (int isz = 0; isz < cszMove && cszSearchMove < ccmROOTONLY; isz++)
        std::snprintf(rgszSearchMove[cszSearchMove++], sizeof rgszSearchMove[0], "%s", rgszMove[isz]);
}

void VPrForgetSearchMoves(CON* pcon) {
    pcon->ccmRootOnly = 0;
    cszSearchMove = 0;
}

void VPrSetRootOnly(CON* pcon) {
    pcon->ccmRootOnly = 0;
    if (cszSearchMove == 0)
        return;
    // The legal moves named, in the list's order (each once, however often
    // it is named), then the names that are no legal move.
    STE* psteRoot = &pcon->rgste[0];
    VGenLegalMoves(pcon, psteRoot);
    bool rgfNamesMove[ccmROOTONLY] = {};
    for (const CM* pcm = psteRoot->pcmFirst; pcm < (psteRoot + 1)->pcmFirst; pcm++) {
        char sz[8];
        VCmToSz(pcm, sz);
        bool fNamed = false;
        for (int isz = 0; isz < cszSearchMove; isz++) {
            if (std::strcmp(sz, rgszSearchMove[isz]) == 0)
                fNamed = rgfNamesMove[isz] = true;
        }
        if (fNamed)
            pcon->rgcmRootOnly[pcon->ccmRootOnly++] = *pcm;
    }
    for (int isz = 0; isz < cszSearchMove; isz++) {
        if (!rgfNamesMove[isz])
            VPrSendComment("go: searchmoves: %s is not a legal move here; ignored", rgszSearchMove[isz]);
    }
    if (pcon->ccmRootOnly == 0 && CcmOfSte(psteRoot) > 0)
        VPrSendComment("go: searchmoves: none of them is legal here; every move is searched");
    cszSearchMove = 0;
}

void VPrSetLines(CON* pcon, int cpvl) {
    pcon->cpvlWanted = cpvl < 1 ? 1 : (cpvl > cpvlMAX ? cpvlMAX : cpvl);
}

void VPrThinkUci(CON* pcon, int smode, int tmUs, int tmThem) { VThinkUci(pcon, smode, tmUs, tmThem); }

void VPrStop(CON* pcon) { pcon->fTimeout = 1; }

// The interface played the move the pondering search assumed: it goes on as
// a normal think, its budget counted from the start of the search.
int FPrUciPonderHit(CON* pcon) {
    if (pcon->smode != smodePonder)
        return 0;
    pcon->smode = smodeThink;
    VSetTime(pcon);
    return 1;
}

int FPrResizeHash(CON* pcon, int cMb) {
    if (cMb < 1)
        cMb = 1;
    if (cMb > cMbHASHMAX)
        cMb = cMbHASHMAX;
    const std::int32_t cbOld = static_cast<std::int32_t>(CbucketHashe()) * cbBUCKET;
    if (FInitHashe(pcon, cMb * cbMEGABYTE))
        return 1;
    // The old table has been given back: one of its size can be had again.
    if (!FInitHashe(pcon, cbOld)) {
        VPrSendComment("no transposition table: ending");
        VExitProcess(1);
    }
    return 0;
}

void VPrClearHash(CON*) {
    VClearHashe();
}

void VPrSetOwnBook(CON* pcon, int f) { pcon->fUseBook = f; }

// ---------------------------------------------------------------------------
// The settings of xboard's settings dialog

namespace {


// The table and book changes that came during a search, made once it has
// ended (engine thread only). cMb 0: no new size.
struct KEPTSETTINGS {
    int cMb;
    int cthread;  // 0: no new number of search threads
    bool fClearHash;
    bool fBookFile;
    char szBookFile[cchBOOKFILE];
    bool fBookOn;
};
KEPTSETTINGS ksKept;

// Switches the book on, compiling the book file first when no book has been
// compiled; said so when it cannot, and the book stays off.
void VBookOn(CON* pcon) {
    if (!FBookCompiled() && !FRecompileBook(nullptr)) {
        VErrorWb("book stays off", SzBookFile());
        return;
    }
    pcon->fUseBook = 1;
}

// A new table for "memory", unless the table has the size it would make:
// xboard sends the same "memory" before every game, and the table is kept
// then (a new game clears it all the same).
void VResizeForMemory(CON* pcon, int cMb) {
    const int cMbHeld = cMb < 1 ? 1 : (cMb > cMbHASHMAX ? cMbHASHMAX : cMb);
    if (!FHasheOfBudget(cMbHeld * cbMEGABYTE))
        FPrResizeHash(pcon, cMbHeld);
}

void VBookFile(const char* szFile) {
    if (!FRecompileBook(szFile))
        VErrorWb("book unchanged", szFile);
}

}  // namespace

void VPrSetResign(CON* pcon, int f) { pcon->fResign = f; }

void VPrUseBook(CON* pcon, int f, int fThinking) {
    if (!f) {
        pcon->fUseBook = 0;
        ksKept.fBookOn = false;
    } else if (FBookCompiled()) {
        pcon->fUseBook = 1;
    } else if (fThinking) {
        ksKept.fBookOn = true;
    } else {
        VBookOn(pcon);
    }
}

void VPrBookFile(CON*, const char* szFile, int fThinking) {
    if (!fThinking) {
        VBookFile(szFile);
        return;
    }
    ksKept.fBookFile = true;
    std::snprintf(ksKept.szBookFile, sizeof ksKept.szBookFile, "%s", szFile);
}

void VPrMemory(CON* pcon, int cMb, int fThinking) {
    if (fThinking)
        ksKept.cMb = cMb;
    else
        VResizeForMemory(pcon, cMb);
}

void VPrClearTables(CON* pcon, int fThinking) {
    if (fThinking)
        ksKept.fClearHash = true;
    else
        VPrClearHash(pcon);
}

void VPrSetThreads(CON*, int cthread, int fThinking) {
    if (fThinking)
        ksKept.cthread = cthread;
    else
        CthreadSetThreads(cthread);
}

void VPrApplyKeptSettings(CON* pcon) {
    if (ksKept.cMb == 0 && ksKept.cthread == 0 && !ksKept.fClearHash && !ksKept.fBookFile &&
        !ksKept.fBookOn)
        return;
    if (ksKept.cthread > 0)
        CthreadSetThreads(ksKept.cthread);
    if (ksKept.cMb > 0)
        VResizeForMemory(pcon, ksKept.cMb);
    if (ksKept.fClearHash)
        VPrClearHash(pcon);
    if (ksKept.fBookFile)
        VBookFile(ksKept.szBookFile);
    if (ksKept.fBookOn)
        VBookOn(pcon);
    ksKept = KEPTSETTINGS{};
}
