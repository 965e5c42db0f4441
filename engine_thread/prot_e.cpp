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
#include "search/level.h"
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
    VSetThinkLimits(pcon, tmUs, tmThem);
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

int IArgOf(const char* sz) { return static_cast<int>(LReadNumber(sz)); }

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

const char* const rgszGoNumber[cgoNUMBERS] = {"wtime",    "btime", "winc",  "binc", "movestogo",
                                              "movetime", "depth", "nodes", "mate"};

namespace {

// The moves of "searchmoves" that are legal at the root, in the list's order
// (each once, however often it is named); the names that are no legal move
// are said. With none legal, every move is searched.
void VSetRootOnly(CON* pcon, char** rgszMove, int cszMove) {
    LIMITS& lim = pcon->lim;
    STE* psteRoot = &pcon->rgste[0];
    VGenLegalMoves(pcon, psteRoot);
    bool rgfNamesMove[cszTOKENS] = {};
    for (const CM* pcm = psteRoot->pcmFirst; pcm < (psteRoot + 1)->pcmFirst; pcm++) {
        char sz[8];
        VCmToSz(pcm, sz);
        bool fNamed = false;
        for (int isz = 0; isz < cszMove; isz++) {
            if (std::strcmp(sz, rgszMove[isz]) == 0)
                fNamed = rgfNamesMove[isz] = true;
        }
        if (fNamed)
            lim.rgcmRootOnly[lim.ccmRootOnly++] = *pcm;
    }
    for (int isz = 0; isz < cszMove; isz++) {
        if (!rgfNamesMove[isz])
            VPrSendComment("go: searchmoves: %s is not a legal move here; ignored", rgszMove[isz]);
    }
    if (lim.ccmRootOnly == 0 && CcmOfSte(psteRoot) > 0)
        VPrSendComment("go: searchmoves: none of them is legal here; every move is searched");
}

}  // namespace

void VPrSetGoLimits(CON* pcon, char** argv, int argc) {
    VResetLimits(pcon);
    LIMITS& lim = pcon->lim;
    lim.fInfinite = argc > 1 && std::strcmp(argv[1], "infinite") == 0;
    lim.fPonder = argc > 1 && std::strcmp(argv[1], "ponder") == 0;
    int rgval[cgoNUMBERS];
    for (int& val : rgval)
        val = -1;
    int iarg = 2;
    for (; iarg + 1 < argc && std::strcmp(argv[iarg], "searchmoves") != 0; iarg += 2) {
        int igo = 0;
        while (igo < cgoNUMBERS && std::strcmp(argv[iarg], rgszGoNumber[igo]) != 0)
            igo++;
        if (igo < cgoNUMBERS)
            rgval[igo] = IArgOf(argv[iarg + 1]);
    }
    // The clocks of the side to move and of the other. A search with only
    // the other side's clock is timed, with no time of its own: it moves at
    // once. Moves to go make a conventional control of that many moves left
    // where a period of one can leave them (CmovePeriodForMovesToGo).
    const bool fWhite = pcon->rgste[0].co == coWHITE;
    const int tmUs = rgval[fWhite ? igoWTIME : igoBTIME];
    const int tmThem = rgval[fWhite ? igoBTIME : igoWTIME];
    if (tmUs >= 0 || tmThem >= 0) {
        lim.tmUs = tmUs < 0 ? 0 : tmUs;
        lim.tmThem = tmThem < 0 ? 0 : tmThem;
    }
    if (tmUs >= 0) {
        const int tmInc = rgval[fWhite ? igoWINC : igoBINC];
        lim.tmInc = tmInc < 0 ? 0 : tmInc;
        const int cmovesToGo = rgval[igoMOVESTOGO];
        if (cmovesToGo > 0 && CmovePeriodForMovesToGo(pcon, cmovesToGo) > 0)
            lim.cmovesToGo = cmovesToGo;
    }
    if (rgval[igoMOVETIME] >= 0)
        lim.tmMove = rgval[igoMOVETIME];
    lim.plyDepth = rgval[igoDEPTH] > 0 ? rgval[igoDEPTH] : 0;
    lim.cnodes = rgval[igoNODES] > 0 ? static_cast<std::uint64_t>(rgval[igoNODES]) : 0;
    lim.cmoveMate = rgval[igoMATE] > 0 ? rgval[igoMATE] : 0;
    if (lim.cnodes != 0) {
        VClearHashe();
        seqSearch = 0;  // the table's ages as after start-up, too
    }
    if (iarg + 1 < argc)
        VSetRootOnly(pcon, argv + iarg + 1, argc - iarg - 1);
}

void VPrThinkUci(CON* pcon) { VThinkUci(pcon); }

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

// ---------------------------------------------------------------------------
// Settings: "option WORD VALUE"

namespace {

// A new table of cMb megabytes (held to 1 to cMbHASHMAX), unless the table
// has the size it would make: xboard sends the same "memory" before every
// game, and the table is kept then (a new game clears it all the same). When
// that much cannot be had, the table as large as before.
void VSetHash(CON* pcon, const char* szValue) {
    int cMb = IArgOf(szValue);
    cMb = cMb < 1 ? 1 : (cMb > cMbHASHMAX ? cMbHASHMAX : cMb);
    if (FHasheOfBudget(cMb * cbMEGABYTE))
        return;
    const std::int32_t cbOld = static_cast<std::int32_t>(CbucketHashe()) * cbBUCKET;
    if (FInitHashe(pcon, cMb * cbMEGABYTE))
        return;
    // The old table has been given back: one of its size can be had again.
    if (!FInitHashe(pcon, cbOld)) {
        VPrSendComment("no transposition table: ending");
        VExitProcess(1);
    }
}

void VClearHash(CON*, const char*) { VClearHashe(); }

// Switching the book on when no book has been compiled compiles the book
// file first; that waits until the line that asked for it (or the search it
// came in) is over, and the changes kept before it have been made.
bool fBookOnWaits;

void VSetBook(CON* pcon, const char* szValue) {
    fBookOnWaits = false;
    if (IArgOf(szValue) == 0)
        pcon->fUseBook = 0;
    else if (FBookCompiled())
        pcon->fUseBook = 1;
    else
        fBookOnWaits = true;
}

// Said so when the book cannot be compiled; the book stays off.
void VBookOn(CON* pcon) {
    if (!FBookCompiled() && !FRecompileBook(nullptr)) {
        VErrorWb("book stays off", SzBookFile());
        return;
    }
    pcon->fUseBook = 1;
}

// A book that cannot be compiled leaves the book in use as it was.
void VSetBookFile(CON*, const char* szValue) {
    if (!FRecompileBook(szValue))
        VErrorWb("book unchanged", szValue);
}

void VSetResign(CON* pcon, const char* szValue) { pcon->fResign = IArgOf(szValue); }

// The number of lines a search shows, from the next search on.
void VSetLines(CON* pcon, const char* szValue) {
    const int cpvl = IArgOf(szValue);
    pcon->cpvlWanted = cpvl < 1 ? 1 : (cpvl > cpvlMAX ? cpvlMAX : cpvl);
}

void VSetAnalyseMode(CON* pcon, const char* szValue) { pcon->fAnalyseMode = IArgOf(szValue) != 0; }

// A level (search/level.h), from the next search on: the limit on or off,
// the level's Elo, the seed of its choices.
void VSetLevelLimitOf(CON*, const char* szValue) { VSetLevelLimit(IArgOf(szValue)); }

void VSetLevelEloOf(CON*, const char* szValue) { VSetLevelElo(IArgOf(szValue)); }

void VSetLevelSeedOf(CON*, const char* szValue) {
    const int iSeed = IArgOf(szValue);
    VSetLevelSeed(static_cast<std::uint32_t>(iSeed < 0 ? 0 : iSeed));
}

void VSetMoveOverhead(CON* pcon, const char* szValue) {
    const int tm = IArgOf(szValue);
    pcon->tmMoveOverhead = tm < 0 ? 0 : tm;
}

// The threads the search uses, from the next search on.
void VSetThreads(CON*, const char* szValue) { CthreadSetThreads(IArgOf(szValue)); }

// The settings the engine takes, by the word of "option WORD VALUE": the
// handler, given the value (the rest of the line), and whether the setting
// is served in a search. One served takes effect at once: the flags a search
// reads only at its start or its end, and the lines of MultiPV (a running
// search keeps its own). Any other that comes during a search is kept and
// made once the search has ended, in the order the lines came
// (VPrApplyKeptSettings): no setting stops a search.
struct ESETTING {
    const char* szWord;
    void (*pfn)(CON* pcon, const char* szValue);
    int fInSearch;
};

const ESETTING rgeset[] = {
    {"hash", VSetHash, 0},
    {"resign", VSetResign, 1},
    {"book", VSetBook, 1},
    {"bookfile", VSetBookFile, 0},
    {"clearhash", VClearHash, 0},
    {"multipv", VSetLines, 1},
    {"analysemode", VSetAnalyseMode, 1},
    {"moveoverhead", VSetMoveOverhead, 1},
    {"threads", VSetThreads, 0},
    {"limitstrength", VSetLevelLimitOf, 1},
    {"elo", VSetLevelEloOf, 1},
    {"seed", VSetLevelSeedOf, 1},
};

// The settings kept during a search, in the order they came.
struct KEPT {
    const ESETTING* peset;
    char szValue[cchBOOKFILE];
};
constexpr int ckeptMAX = 32;
KEPT rgkept[ckeptMAX];
int ckept;

}  // namespace

int FPrSetting(CON* pcon, const char* szWord, const char* szValue, int fThinking) {
    const ESETTING* peset = nullptr;
    for (const ESETTING& eset : rgeset) {
        if (std::strcmp(eset.szWord, szWord) == 0)
            peset = &eset;
    }
    if (peset == nullptr)
        return 0;
    if (!fThinking || peset->fInSearch) {
        peset->pfn(pcon, szValue);
    } else if (ckept == ckeptMAX) {
        VErrorWb("too many settings in one search; ignored", szWord);
    } else {
        rgkept[ckept].peset = peset;
        std::snprintf(rgkept[ckept].szValue, sizeof rgkept[ckept].szValue, "%s", szValue);
        ckept++;
    }
    return 1;
}

void VPrApplyKeptSettings(CON* pcon) {
    for (int ikept = 0; ikept < ckept; ikept++)
        rgkept[ikept].peset->pfn(pcon, rgkept[ikept].szValue);
    ckept = 0;
    if (fBookOnWaits) {
        fBookOnWaits = false;
        VBookOn(pcon);
    }
}
