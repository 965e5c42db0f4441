// ethread.cpp: the engine thread, its one-line mailbox and the engine command
// table. The front end posts a line with VSendToEngine; the engine thread (or
// the search's poll) takes it, looks its first word up in the table and runs
// the handler, which sets hevReady once it is done with the line.
//
// The mailbox needs no lock of its own: the front end writes it only between
// its wait for hevReady and its setting of hevLine, and the engine thread
// reads it only between a taken hevLine and its setting of hevReady. The
// events' own locks order the two threads' accesses.
#include "engine_thread/ethread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/prot_i.h"
#include "position/position.h"
#include "search/search.h"

// ---------------------------------------------------------------------------
// The engine command table. Rows: command word, least and greatest token
// count (the command word included), the row's contract, handler. Looked up
// top to bottom by exact comparison; ended by a row without a command word.
// The handlers are defined above the table, here, as they are added.
//
// The contract, which FRunEngineLine keeps for every row:
// - "top level only": inside a search the line stops the search, to run
//   again at top level (the handler is not called in the search); other
//   rows' handlers are called in the search too (fThinking = 1), where they
//   serve the command in place or, for some lines only, return 1 to stop
//   the search in the same way.
// - "sets ready": the handler sets hevReady itself, on every path that
//   returns 0: a handler that starts a search ("think", "analyze", "go")
//   sets it after applying its move and before the search starts, so that
//   the front end can post lines during the search. For every other row
//   hevReady is set when the handler returns 0, once it is done with the
//   position. A handler that returns 1 leaves it unset.

static int IArg(const char* sz) { return static_cast<int>(LReadNumber(sz)); }

static void VIllegalMove(const char* szMove) { VPrIllegalMove(szMove); }

// A move the game did not take: illegal, or, when the game record is full,
// refused for that reason whatever the move (no move fits any more).
static void VRefuseMove(const CON* pcon, const char* szMove) {
    if (pcon->game.ccm >= ccmGAME)
        VErrorWb("game too long", szMove);
    else
        VIllegalMove(szMove);
}

static int FEcmdSetboard(CON* pcon, const char*, char** argv, int, int) {
    char szFen[cchFEN];
    const int cch = std::snprintf(szFen, sizeof szFen, "%s %s %s %s %s %s", argv[1], argv[2],
                                  argv[3], argv[4], argv[5], argv[6]);
    // A text too long for the game record is refused like any bad FEN (after
    // the tables have been cleared, as for any setboard).
    fValidPosition = FPrSetboard(pcon, cch < static_cast<int>(sizeof szFen) ? szFen : "");
    if (!fValidPosition)
        VPrIllegalPosition();
    return 0;
}

// Applies the optional move of "think" and "analyze". Returns 0 when the
// move was refused in a valid position (no search follows).
static int FApplyOptionalMove(CON* pcon, const char* szMove) {
    if (szMove == nullptr)
        return 1;
    if (!fValidPosition) {
        VIllegalMove(szMove);
        return 1;
    }
    if (FPrAdvance(pcon, szMove))
        return 1;
    VRefuseMove(pcon, szMove);
    return 0;
}

// "think MS MS [MOVE]": the engine's clock and the opponent's (the think's
// limits take them with the time control, VSetThinkLimits), and the
// opponent's move when there is one.
static int FEcmdThink(CON* pcon, const char*, char** argv, int argc, int fThinking) {
    const int tmUs = IArg(argv[1]);
    const int tmThem = IArg(argv[2]);
    const char* szMove = argc > 3 ? argv[3] : nullptr;
    if (fThinking) {
        if (szMove != nullptr && FPrPonderHit(pcon, szMove, tmUs, tmThem)) {
            VSetReady();
            return 0;
        }
        return 1;
    }
    if (!FApplyOptionalMove(pcon, szMove)) {
        VSetReady();
        return 0;
    }
    VSetReady();
    if (fValidPosition)
        VPrThink(pcon, tmUs, tmThem);
    return 0;
}

static int FEcmdMove(CON* pcon, const char*, char** argv, int, int) {
    if (!fValidPosition)
        VIllegalMove(argv[1]);
    else if (!FPrAdvance(pcon, argv[1]))
        VRefuseMove(pcon, argv[1]);
    return 0;
}

static int FEcmdRemove(CON* pcon, const char*, char**, int, int) {
    if (fValidPosition) {
        VPrUndoMove(pcon);
        VPrUndoMove(pcon);
    }
    return 0;
}

static int FEcmdAbort(CON*, const char*, char**, int, int) {
    return 0;
}

static int FEcmdHint(CON* pcon, const char*, char**, int, int fThinking) {
    if (fThinking)
        VPrHint(pcon);
    return 0;
}

static int FEcmdBk(CON* pcon, const char*, char**, int, int fThinking) {
    // After a refused setboard the board is a half-built position whose
    // moves must not be generated (a castling right left over from the game
    // before would move a rook that is not there): no book moves then.
    if (!fThinking && fValidPosition)
        VPrBk(pcon);
    VPrSendBookEnd();
    return 0;
}

static int FEcmdAnalyze(CON* pcon, const char*, char** argv, int argc, int) {
    if (!FApplyOptionalMove(pcon, argc > 1 ? argv[1] : nullptr)) {
        VSetReady();
        return 0;
    }
    VSetReady();
    if (fValidPosition)
        VPrAnalyze(pcon);
    return 0;
}

static int FEcmdPost(CON* pcon, const char*, char**, int, int) {
    pcon->fPost = 1;
    return 0;
}

static int FEcmdNoPost(CON* pcon, const char*, char**, int, int) {
    VPrSetPost(pcon, 0);
    return 0;
}

static int FEcmdLevel(CON* pcon, const char*, char** argv, int, int) {
    VSetTimeControl(pcon, IArg(argv[1]), IArg(argv[2]), IArg(argv[3]));
    return 0;
}

static int FEcmdMovenow(CON* pcon, const char*, char**, int, int fThinking) {
    if (fThinking)
        VPrMoveNow(pcon);
    return 0;
}

static int FEcmdDraw(CON* pcon, const char*, char**, int, int) {
    VPrDrawOffered(pcon);
    return 0;
}

static int FEcmdUndo(CON* pcon, const char*, char**, int, int) {
    if (fValidPosition)
        VPrUndoMove(pcon);
    return 0;
}

static int FEcmdPonder(CON* pcon, const char*, char**, int, int) {
    pcon->fPonder = 1;
    return 0;
}

static int FEcmdNoponder(CON* pcon, const char*, char**, int, int) {
    pcon->fPonder = 0;
    return 0;
}

static int FEcmdResult(CON*, const char*, char**, int, int) {
    return 0;
}

static int FEcmdSt(CON* pcon, const char*, char** argv, int, int) {
    VPrSetTimeControl(pcon, 1, IArg(argv[1]), 0);
    return 0;
}

static int FEcmdSd(CON* pcon, const char*, char** argv, int, int) {
    pcon->plyMax = IArg(argv[1]);
    return 0;
}

static int FEcmdStatus(CON* pcon, const char*, char**, int, int fThinking) {
    if (fThinking) {
        STAT stat;
        FPrStatus(pcon, &stat);
        VSendToWinboard("stat01: %lu %llu %d %d %d %s",
                        static_cast<unsigned long>(stat.tmElapsed / tmCENTISECOND),
                        static_cast<unsigned long long>(stat.cnode), stat.plyIter, stat.ccmLeft,
                        stat.ccmRoot, stat.szCmRoot);
    }
    return 0;
}

// The rest of a line after its first cword words, inner spacing kept. Words
// are separated as CszVectorizeWb separates them, by spaces and tabs.
static const char* SzAfterWords(const char* szLine, int cword) {
    auto FBlankWb = [](char ch) { return ch == ' ' || ch == '\t'; };
    const char* pch = szLine;
    for (int iword = 0; iword < cword; iword++) {
        while (FBlankWb(*pch))
            pch++;
        while (!FBlankWb(*pch) && *pch != '\0')
            pch++;
    }
    while (FBlankWb(*pch))
        pch++;
    return pch;
}

static int FEcmdComputer(CON*, const char*, char**, int, int fThinking) {
    if (!fThinking)
        VPrSendComment("Opponent is a computer.");
    return 0;
}

static int FEcmdOppName(CON*, const char* szLine, char**, int, int fThinking) {
    if (!fThinking)
        VPrSendComment("Opponent is: %s", SzAfterWords(szLine, 1));
    return 0;
}

static int FEcmdRating(CON* pcon, const char*, char** argv, int, int fThinking) {
    if (!fThinking)
        VPrRating(pcon, LReadNumber(argv[1]), LReadNumber(argv[2]));
    return 0;
}

static int FEcmdIcs(CON* pcon, const char*, char** argv, int, int fThinking) {
    if (!fThinking && std::strcmp(argv[1], "-") != 0)
        VPrIcs(pcon, argv[1]);
    return 0;
}

// "option WORD [VALUE]": a setting of either front end, as the front end has
// checked it (prot_e: FPrSetting). Inside a search it is served in place:
// taken at once, or kept until the search has ended, so that no setting
// stops a think.
static int FEcmdOption(CON* pcon, const char* szLine, char** argv, int, int fThinking) {
    if (!FPrSetting(pcon, argv[1], SzAfterWords(szLine, 2), fThinking))
        VErrorWb("internal error #4", szLine);
    return 0;
}

// ---------------------------------------------------------------------------
// The commands of the UCI front end. The interface keeps the game and sends
// it whole before each search ("position" and "moves"); "go" searches it and
// answers "bestmove". Inside a search "stop" and "ponderhit" are served in
// place; the others need the position and stop the search, which answers
// first, as on "stop". The settings come as "option" lines, as xboard's do.

// "position N f1 .. f6": the FEN's six fields, and the number of moves the
// "moves" lines after it bring.
static int FEcmdPosition(CON* pcon, const char*, char** argv, int, int) {
    char szFen[cchFEN];
    const int cch = std::snprintf(szFen, sizeof szFen, "%s %s %s %s %s %s", argv[2], argv[3],
                                  argv[4], argv[5], argv[6], argv[7]);
    VPrPositionStart(pcon, cch < static_cast<int>(sizeof szFen) ? szFen : "", IArg(argv[1]));
    return 0;
}

static int FEcmdMoves(CON* pcon, const char*, char** argv, int argc, int) {
    VPrPositionMoves(pcon, argv + 1, argc - 1);
    return 0;
}

// "go MODE NAME NUMBER ... [searchmoves M1 M2 ...]", MODE one of "think",
// "infinite", "ponder", and the limits by name (VPrSetGoLimits).
static int FEcmdGo(CON* pcon, const char*, char** argv, int argc, int) {
    if (!fValidPosition) {
        VPrSendComment("no position to search: the last one was refused");
        VPrSendMove("", "");
        VSetReady();
        return 0;
    }
    VPrSetGoLimits(pcon, argv, argc);
    VSetReady();
    VPrThinkUci(pcon);
    return 0;
}

static int FEcmdStop(CON* pcon, const char*, char**, int, int fThinking) {
    if (fThinking)
        VPrStop(pcon);
    return 0;
}

static int FEcmdPonderhit(CON* pcon, const char*, char**, int, int fThinking) {
    if (fThinking)
        FPrUciPonderHit(pcon);
    return 0;
}

// "noposition": the interface's last position was refused whole; until it
// sends one that is accepted, there is nothing to search.
static int FEcmdNoposition(CON*, const char*, char**, int, int) {
    fValidPosition = 0;
    return 0;
}

// "quit", the front end's last line: the engine has then finished with every
// line before it, so that every answer it owes has been written. Inside a
// UCI search it stops the search as "stop" does (the search answers with its
// move, then the line runs again here); inside an xboard search it is
// answered at once, and the search ends with the process, without a move.
static int FEcmdQuit(CON*, const char*, char**, int, int fThinking) {
    if (fThinking && fUci.load(std::memory_order_relaxed))
        return 1;
    return 0;
}

const ECMD rgecmd[] = {
    // command         tokens   top level only, sets ready, handler
    {"setboard",     7, 7,     1, 0, FEcmdSetboard},
    {"think",        3, 4,     0, 1, FEcmdThink},
    {"move",         2, 2,     1, 0, FEcmdMove},
    {"remove",       1, 1,     1, 0, FEcmdRemove},
    {"abort",        1, 1,     1, 0, FEcmdAbort},
    {"hint",         1, 1,     0, 0, FEcmdHint},
    {"bk",           1, 1,     0, 0, FEcmdBk},
    {"analyze",      1, 2,     1, 1, FEcmdAnalyze},
    {"post",         1, 1,     0, 0, FEcmdPost},
    {"nopost",       1, 1,     0, 0, FEcmdNoPost},
    {"level",        4, 4,     1, 0, FEcmdLevel},
    {"movenow",      1, 1,     0, 0, FEcmdMovenow},
    {"draw",         1, 1,     0, 0, FEcmdDraw},
    {"undo",         1, 1,     1, 0, FEcmdUndo},
    {"ponder",       1, 1,     1, 0, FEcmdPonder},
    {"noponder",     1, 1,     1, 0, FEcmdNoponder},
    {"result",       1, 256,   1, 0, FEcmdResult},
    {"st",           2, 2,     1, 0, FEcmdSt},
    {"sd",           2, 2,     1, 0, FEcmdSd},
    {"status",       1, 1,     0, 0, FEcmdStatus},
    {"computer",     1, 1,     0, 0, FEcmdComputer},
    {"name",         2, 256,   0, 0, FEcmdOppName},
    {"rating",       3, 3,     0, 0, FEcmdRating},
    {"ics",          2, 2,     0, 0, FEcmdIcs},
    {"option",       2, 256,   0, 0, FEcmdOption},
    {"position",     8, 8,     1, 0, FEcmdPosition},
    {"moves",        2, 256,   1, 0, FEcmdMoves},
    {"go",           2, 256,   1, 1, FEcmdGo},
    {"stop",         1, 1,     0, 0, FEcmdStop},
    {"ponderhit",    1, 1,     0, 0, FEcmdPonderhit},
    {"noposition",   1, 1,     1, 0, FEcmdNoposition},
    {"quit",         1, 1,     0, 0, FEcmdQuit},
    {nullptr, 0, 0, 0, 0, nullptr},
};
static_assert(sizeof rgecmd / sizeof rgecmd[0] == cecmdENGINE + 1);

// ---------------------------------------------------------------------------

int fValidPosition;

static char szMailbox[cchLINE];

// Set when a line waits in the mailbox / when the mailbox may be written.
// Made once and never destroyed (see FInitEngineThread).
static EVENT* phevLine;
static EVENT* phevReady;

// Set once the engine thread has been created; the poll does nothing without
// it (the profile mode searches on the main thread with no mailbox in use).
static std::atomic<bool> fEngineThread{false};

static std::atomic<const ECMD*> prgecmdActive{rgecmd};

void VUseEngineTable(const ECMD* prgecmd) { prgecmdActive.store(prgecmd); }

static void VCreateEvents() {
    if (!phevLine) {
        phevLine = new EVENT;
        phevReady = new EVENT;
    }
}

void VSetReady() { phevReady->VSet(); }

int FRunEngineLine(CON* pcon, const char* szLine, int fThinking) {
    // Two copies: one kept whole for the handler and the error messages, one
    // split into tokens. The mailbox itself stays as it is, so that a line
    // whose handler stops the search can be run again.
    char szWhole[cchLINE];
    char szSplit[cchLINE];
    char* argv[cszTOKENS];
    std::snprintf(szWhole, sizeof szWhole, "%s", szLine);
    std::snprintf(szSplit, sizeof szSplit, "%s", szLine);
    const int argc = CszVectorizeWb(szSplit, argv);
    if (argc == 0) {
        VSetReady();
        return 0;
    }
    const ECMD* pecmd = prgecmdActive.load();
    while (pecmd->sz && std::strcmp(pecmd->sz, argv[0]) != 0)
        pecmd++;
    // The front end only posts lines the table accepts; should one slip
    // through, the error is reported and the mailbox freed all the same.
    const char* szError = nullptr;
    if (!pecmd->sz)
        szError = "internal error #3";
    else if (argc < pecmd->cszMin)
        szError = "internal error #1";
    else if (argc > pecmd->cszMax)
        szError = "internal error #2";
    if (szError) {
        VErrorWb(szError, szWhole);
        VSetReady();
        return 0;
    }
    if (fThinking && pecmd->fTopOnly)
        return 1;
    if (pecmd->pfn(pcon, szWhole, argv, argc, fThinking))
        return 1;
    if (!pecmd->fSetsReady)
        VSetReady();
    return 0;
}

void DwEngine(void* pv) {
    CON* pcon = static_cast<CON*>(pv);
    VSetReady();  // the mailbox is free for the first line
    for (;;) {
        phevLine->VWait();
        if (FRunEngineLine(pcon, szMailbox, 0)) {
            // Only a handler inside a search asks for this; kept in the same
            // form as the poll's.
            VPrAbort(pcon);
            phevLine->VSet();
        }
        // A search the line ran has ended: the settings it kept take effect.
        VPrApplyKeptSettings(pcon);
    }
}

// Runs the waiting line inside a search. When its handler asks the search
// to stop, the line stays in the mailbox (the front end is still waiting
// for hevReady) and runs again at top level.
static void VRunLineInSearch(CON* pcon) {
    if (FRunEngineLine(pcon, szMailbox, 1)) {
        VPrAbort(pcon);
        phevLine->VSet();
    }
}

void VPollEngine(CON* pcon) {
    if (!fEngineThread.load(std::memory_order_relaxed))
        return;
    if (!phevLine->FTest())
        return;
    VRunLineInSearch(pcon);
}

bool FPollEngineFor(CON* pcon, TM tmWait) {
    if (!fEngineThread.load(std::memory_order_relaxed))
        return false;
    if (phevLine->FWaitFor(tmWait))
        VRunLineInSearch(pcon);
    return true;
}

void VAwaitEndOfSearch(CON* pcon) {
    if (!fEngineThread.load(std::memory_order_relaxed))
        return;
    while (!pcon->fTimeout && !pcon->fAbort && pcon->smode != smodeThink) {
        phevLine->VWait();
        VRunLineInSearch(pcon);
    }
}

// Puts a line into the free mailbox, cut to its 1023 characters, and says
// that it waits there.
static void VPostLine(const char* szLine) {
    const std::size_t cch = strnlen(szLine, sizeof szMailbox - 1);
    std::memcpy(szMailbox, szLine, cch);
    szMailbox[cch] = '\0';
    phevLine->VSet();
}

void VFinishEngine(TM tmWait) {
    if (!fEngineThread.load(std::memory_order_relaxed))
        return;
    const TM tmDeadline = TmNow() + tmWait;
    auto TmLeft = [tmDeadline]() -> TM {
        const std::int32_t tm = static_cast<std::int32_t>(tmDeadline - TmNow());
        return tm < 0 ? 0 : static_cast<TM>(tm);
    };
    if (!phevReady->FWaitFor(TmLeft()))
        return;
    VPostLine("quit");
    phevReady->FWaitFor(TmLeft());
}

void VWaitEngineReady() {
    Assert(phevReady != nullptr);
    phevReady->VWait();
    phevReady->VSet();
}

int FStartEngineThread(CON* pcon) {
    VCreateEvents();
    fEngineThread.store(true);
    if (!FStartThread(DwEngine, pcon)) {
        fEngineThread.store(false);
        return 0;
    }
    return 1;
}

int FInitEngineThread(int argc, char** argv) {
    fValidPosition = 1;
    VCreateEvents();
    CON* pcon = static_cast<CON*>(PvPrEngineInit(argc, argv));
    if (!pcon)
        return 0;
    if (!FStartEngineThread(pcon)) {  // no memory for its stack, as a rule
        VPrSendComment("Can't create the engine thread");
        return 0;
    }
    return 1;
}

void VSendToEngine(const char* szFmt, ...) {
    Assert(phevReady != nullptr);
    phevReady->VWait();
    char szLine[2048];
    va_list args;
    va_start(args, szFmt);
    std::vsnprintf(szLine, sizeof szLine, szFmt, args);
    va_end(args);
    char* pchNewline = std::strchr(szLine, '\n');
    if (pchNewline)
        *pchNewline = '\0';
    VPostLine(szLine);
}
