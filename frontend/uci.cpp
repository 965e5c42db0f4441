// uci.cpp: the UCI front end: its reader of long lines, its command table,
// and the engine lines each command becomes. The interface keeps the game
// and sends it whole with every "position"; the engine compares it with its
// own record, so that a game that goes on keeps its tables. A refused
// command or argument is reported as an "info string" and ignored.
#include "frontend/uci.h"

#include <cstdio>
#include <cstring>

#include "engine_thread/ethread.h"
#include "frontend/engine.h"
#include "frontend/winboard.h"
#include "platform/winlayer.h"
#include "position/position.h"
#include "search/level.h"

int fUciPonder;

namespace {

// Tokens a line keeps: "position fen" with six fields, "moves" and a whole
// game record, and a few to spare. A line of more is refused.
constexpr int cszUCITOKENS = ccmGAME + 16;

// Moves per engine line "moves ...": each of at most five characters and a
// blank, so that a line fits the mailbox and its token array.
constexpr int cmoveCHUNK = 128;
static_assert(sizeof "searchmoves" + cmoveCHUNK * 6 < cchLINE && cmoveCHUNK + 1 <= cszTOKENS);

constexpr int cchOPTION = 64;  // an option's name or value
constexpr int tmOVERHEADMAX = 5 * tmSECOND;  // the most Move Overhead takes

// The engine thread has been told what a UCI session needs of it.
bool fEngineSet;

// Options the front end keeps: OwnBook as last set (-1: the start-up
// setting), UCI_AnalyseMode, MultiPV, Move Overhead in milliseconds.
int fUciOwnBook = -1;
int fUciAnalyseMode;
int cpvlUci = 1;
int tmUciOverhead;
// The level's options as last set (-1: start-up's).
int fUciLimit = -1;
int eloUci = -1;
int iSeedUci = -1;
constexpr int iSEEDMAX = 2147483647;

void VSendBookSetting();

// Starts the engine when it has not started, and turns its thinking output
// on, which a UCI interface always reads; options given before the start
// that the engine does not take at start-up follow.
int FEnsureUciEngine() {
    if (!FEnsureEngine())
        return 0;
    if (!fEngineSet) {
        fEngineSet = true;
        VSendToEngine("post");
        if (fUciAnalyseMode)
            VSendBookSetting();
        if (cpvlUci != 1)
            VSendToEngine("multipv %d", cpvlUci);
        if (fUciLimit >= 0)
            VSendToEngine("option limitstrength %d", fUciLimit);
        if (eloUci >= 0)
            VSendToEngine("option elo %d", eloUci);
        if (iSeedUci >= 0)
            VSendToEngine("option seed %d", iSeedUci);
    }
    return 1;
}

// A number as "go" and "setoption" take it: a sign and digits first.
bool FNumberText(const char* sz) {
    if (*sz == '-' || *sz == '+')
        sz++;
    return *sz >= '0' && *sz <= '9';
}

// A move in coordinates, "e2e4" or "e7e8q"; a capital promotion letter is
// made small, as the engine writes it.
bool FMoveText(char* sz) {
    const std::size_t cch = std::strlen(sz);
    if (cch != 4 && cch != 5)
        return false;
    for (int ich = 0; ich < 4; ich += 2) {
        if (sz[ich] < 'a' || sz[ich] > 'h' || sz[ich + 1] < '1' || sz[ich + 1] > '8')
            return false;
    }
    if (cch == 4)
        return true;
    if (sz[4] >= 'A' && sz[4] <= 'Z')
        sz[4] = static_cast<char>(sz[4] - 'A' + 'a');
    // The lower-case letter of a kind from the knight's to the queen's.
    return PcOfLetter(sz[4], coBLACK, pcKNIGHT, pcQUEEN) >= 0;
}

// Tokens iFirst to iLim - 1 joined with single blanks, cut to the buffer.
void VJoinTokens(char** argv, int iFirst, int iLim, char* sz, int cch) {
    int ich = 0;
    sz[0] = '\0';
    for (int iarg = iFirst; iarg < iLim && ich < cch - 1; iarg++) {
        const int cchPut = std::snprintf(sz + ich, static_cast<std::size_t>(cch - ich), "%s%s",
                                         iarg > iFirst ? " " : "", argv[iarg]);
        ich = cchPut < 0 ? cch : ich + cchPut;
    }
}

// ---------------------------------------------------------------------------
// uci, isready, ucinewgame, stop, ponderhit, quit

int FUciUci(char**, int) {
    STARTSETTINGS ss;
    VGetStartSettings(&ss);
    long long cMb = (static_cast<long long>(ss.cbHash) + cbMEGABYTE / 2) / cbMEGABYTE;
    cMb = cMb < 1 ? 1 : (cMb > cMbHASHMAX ? cMbHASHMAX : cMb);
    VSendToWinboard("id name %s", szENGINE_NAME);
    VSendToWinboard("id author the Tolvex developers");
    VSendToWinboard("option name Hash type spin default %lld min 1 max %d", cMb, cMbHASHMAX);
    VSendToWinboard("option name OwnBook type check default %s", ss.fUseBook ? "true" : "false");
    VSendToWinboard("option name Ponder type check default false");
    VSendToWinboard("option name Clear Hash type button");
    VSendToWinboard("option name MultiPV type spin default 1 min 1 max %d", cpvlMAX);
    VSendToWinboard("option name UCI_AnalyseMode type check default false");
    VSendToWinboard("option name Move Overhead type spin default 0 min 0 max %d", tmOVERHEADMAX);
    VSendToWinboard("option name UCI_LimitStrength type check default %s", ss.elo > 0 ? "true" : "false");
    VSendToWinboard("option name UCI_Elo type spin default %d min %d max %d", EloOfStart(ss), eloLEVELMIN,
                    eloLEVELMAX);
    VSendToWinboard("option name Seed type spin default %d min 0 max %d", ss.iSeed, iSEEDMAX);
    VSendToWinboard("uciok");
    return 1;
}

// Ready once the engine has taken every earlier line: at once while it
// searches (the search was started before the mailbox was freed).
int FUciIsready(char**, int) {
    VWaitEngineReady();
    VSendToWinboard("readyok");
    return 1;
}

int FUciNewgame(char**, int) {
    VSendToEngine("setboard %s", szSTARTFEN);
    return 1;
}

int FUciStop(char**, int) {
    if (fEngineStarted)
        VSendToEngine("stop");
    return 1;
}

int FUciPonderhit(char**, int) {
    if (fEngineStarted)
        VSendToEngine("ponderhit");
    return 1;
}

int FUciQuit(char**, int) { return 0; }

int FUciIgnore(char**, int) { return 1; }  // debug, register

// ---------------------------------------------------------------------------
// setoption name <name> [value <value>]

bool FBoolValue(const char* szName, const char* szValue, int* pf) {
    if (FEqualNoCase(szValue, "true") || FEqualNoCase(szValue, "false")) {
        *pf = FEqualNoCase(szValue, "true") ? 1 : 0;
        return true;
    }
    VPrSendComment("setoption: %s takes true or false, not \"%s\"; ignored", szName, szValue);
    return false;
}

void VOptionHash(const char* szValue) {
    const long cMb = LReadNumber(szValue);
    if (!FNumberText(szValue) || cMb < 1 || cMb > cMbHASHMAX) {
        VPrSendComment("setoption: Hash takes megabytes from 1 to %d, not \"%s\"; ignored", cMbHASHMAX,
                       szValue);
        return;
    }
    if (!fEngineStarted) {
        VSetStartHash(static_cast<int>(cMb) * cbMEGABYTE);
        return;
    }
    if (FEnsureUciEngine())
        VSendToEngine("hash %ld", cMb);
}

// The engine plays from its book while OwnBook is on and UCI_AnalyseMode
// off. Engine started only.
void VSendBookSetting() {
    int fOwnBook = fUciOwnBook;
    if (fOwnBook < 0) {
        STARTSETTINGS ss;
        VGetStartSettings(&ss);
        fOwnBook = ss.fUseBook;
    }
    VSendToEngine("ownbook %d", fOwnBook && !fUciAnalyseMode && FBookLoaded() ? 1 : 0);
}

void VOptionOwnBook(const char* szValue) {
    int f;
    if (!FBoolValue("OwnBook", szValue, &f))
        return;
    if (!fEngineStarted) {
        VSetStartBook(f);
        fUciOwnBook = f;
        return;
    }
    if (f && !FBookLoaded()) {
        VPrSendComment("setoption: OwnBook: no book was loaded at start-up; it stays off");
        return;
    }
    fUciOwnBook = f;
    if (FEnsureUciEngine())
        VSendBookSetting();
}

void VOptionAnalyseMode(const char* szValue) {
    int f;
    if (!FBoolValue("UCI_AnalyseMode", szValue, &f))
        return;
    fUciAnalyseMode = f;
    if (fEngineStarted && FEnsureUciEngine())
        VSendBookSetting();
}

// A number option's value from iMin to iMax; false, after saying so, when
// it is not one.
bool FSpinValue(const char* szName, const char* szValue, int iMin, int iMax, int* pi) {
    const long l = LReadNumber(szValue);
    if (!FNumberText(szValue) || l < iMin || l > iMax) {
        VPrSendComment("setoption: %s takes a number from %d to %d, not \"%s\"; ignored", szName, iMin,
                       iMax, szValue);
        return false;
    }
    *pi = static_cast<int>(l);
    return true;
}

void VOptionMultiPv(const char* szValue) {
    if (!FSpinValue("MultiPV", szValue, 1, cpvlMAX, &cpvlUci))
        return;
    if (fEngineStarted && FEnsureUciEngine())
        VSendToEngine("multipv %d", cpvlUci);
}

void VOptionMoveOverhead(const char* szValue) {
    FSpinValue("Move Overhead", szValue, 0, tmOVERHEADMAX, &tmUciOverhead);
}

// The level's options take effect from the next search on.
void VOptionLimitStrength(const char* szValue) {
    if (FBoolValue("UCI_LimitStrength", szValue, &fUciLimit) && fEngineStarted && FEnsureUciEngine())
        VSendToEngine("option limitstrength %d", fUciLimit);
}

void VOptionElo(const char* szValue) {
    if (FSpinValue("UCI_Elo", szValue, eloLEVELMIN, eloLEVELMAX, &eloUci) && fEngineStarted &&
        FEnsureUciEngine())
        VSendToEngine("option elo %d", eloUci);
}

void VOptionSeed(const char* szValue) {
    if (FSpinValue("Seed", szValue, 0, iSEEDMAX, &iSeedUci) && fEngineStarted && FEnsureUciEngine())
        VSendToEngine("option seed %d", iSeedUci);
}

void VOptionPonder(const char* szValue) {
    int f;
    if (FBoolValue("Ponder", szValue, &f))
        fUciPonder = f;
}

void VOptionClearHash(const char*) {
    if (fEngineStarted && FEnsureUciEngine())  // a table not yet made is clear
        VSendToEngine("clearhash");
}

struct UCIOPTION {
    const char* szName;
    void (*pfn)(const char* szValue);
};

const UCIOPTION rguciopt[] = {
    {"Hash", VOptionHash},
    {"OwnBook", VOptionOwnBook},
    {"Ponder", VOptionPonder},
    {"Clear Hash", VOptionClearHash},
    {"MultiPV", VOptionMultiPv},
    {"UCI_AnalyseMode", VOptionAnalyseMode},
    {"Move Overhead", VOptionMoveOverhead},
    {"UCI_LimitStrength", VOptionLimitStrength},
    {"UCI_Elo", VOptionElo},
    {"Seed", VOptionSeed},
    {nullptr, nullptr},
};

int FUciSetoption(char** argv, int argc) {
    if (argc < 3 || std::strcmp(argv[1], "name") != 0) {
        VPrSendComment("setoption: \"name\" and an option expected; ignored");
        return 1;
    }
    int iValue = 2;
    while (iValue < argc && std::strcmp(argv[iValue], "value") != 0)
        iValue++;
    char szName[cchOPTION];
    char szValue[cchOPTION];
    VJoinTokens(argv, 2, iValue, szName, sizeof szName);
    VJoinTokens(argv, iValue + 1, argc, szValue, sizeof szValue);
    for (const UCIOPTION* popt = rguciopt; popt->szName != nullptr; popt++) {
        if (FEqualNoCase(popt->szName, szName)) {
            popt->pfn(szValue);
            return 1;
        }
    }
    VPrSendComment("setoption: no option \"%s\"; ignored", szName);
    return 1;
}

// ---------------------------------------------------------------------------
// position startpos|fen <fields> [moves <move> ...]

// The FEN of "position" from *piarg on: "startpos", or "fen" and one to six
// fields, the missing ones as in "w - - 0 1". Leaves *piarg after it.
// Returns 0, after saying why, when there is none.
bool FReadPositionFen(char** argv, int argc, int* piarg, char* szFen, int cchFen) {
    int iarg = *piarg;
    if (iarg < argc && std::strcmp(argv[iarg], "startpos") == 0) {
        std::snprintf(szFen, static_cast<std::size_t>(cchFen), "%s", szSTARTFEN);
        *piarg = iarg + 1;
        return true;
    }
    if (iarg >= argc || std::strcmp(argv[iarg], "fen") != 0) {
        VPrSendComment("position: \"startpos\" or \"fen\" expected; ignored");
        return false;
    }
    const char* rgszField[] = {"", "w", "-", "-", "0", "1"};
    constexpr int cfieldFEN = sizeof rgszField / sizeof rgszField[0];
    int cfield = 0;
    for (iarg++; iarg < argc && std::strcmp(argv[iarg], "moves") != 0; iarg++) {
        if (cfield == cfieldFEN) {
            VPrSendComment("position: a FEN has at most six fields; ignored");
            return false;
        }
        rgszField[cfield++] = argv[iarg];
    }
    if (cfield == 0) {
        VPrSendComment("position: \"fen\" without a position; ignored");
        return false;
    }
    const int cch = std::snprintf(szFen, static_cast<std::size_t>(cchFen), "%s %s %s %s %s %s",
                                  rgszField[0], rgszField[1], rgszField[2], rgszField[3],
                                  rgszField[4], rgszField[5]);
    if (cch < 0 || cch >= cchFen) {
        VPrSendComment("position: a FEN of more than %d characters; ignored", cchFen - 1);
        return false;
    }
    *piarg = iarg;
    return true;
}

// The moves as engine lines "WORD m1 m2 ...", cmoveCHUNK at a time.
void VSendMoves(const char* szWord, char** rgszMove, int cmove) {
    for (int imove = 0; imove < cmove; imove += cmoveCHUNK) {
        char szLine[cchLINE];
        int cch = std::snprintf(szLine, sizeof szLine, "%s", szWord);
        for (int i = imove; i < cmove && i < imove + cmoveCHUNK; i++)
            cch += std::snprintf(szLine + cch, sizeof szLine - static_cast<std::size_t>(cch), " %s",
                                 rgszMove[i]);
        VSendToEngine("%s", szLine);
    }
}

// A position line refused whole: the engine forgets the position it had, so
// that no later "go" answers for it (it answers "bestmove 0000" until a
// position is accepted).
int FRefusePosition() {
    VSendToEngine("noposition");
    return 1;
}

int FUciPosition(char** argv, int argc) {
    char szFen[cchFEN];
    int iarg = 1;
    if (!FReadPositionFen(argv, argc, &iarg, szFen, sizeof szFen))
        return FRefusePosition();
    if (iarg < argc && std::strcmp(argv[iarg], "moves") != 0) {
        VPrSendComment("position: \"moves\" expected, not \"%s\"; ignored", argv[iarg]);
        return FRefusePosition();
    }
    char** rgszMove = argv + iarg + 1;
    int cmove = iarg < argc ? argc - iarg - 1 : 0;
    if (cmove > ccmGAME) {
        VPrSendComment("position: %d moves, more than the %d of a game record; refused", cmove, ccmGAME);
        return FRefusePosition();
    }
    for (int imove = 0; imove < cmove; imove++) {
        if (!FMoveText(rgszMove[imove])) {
            VPrSendComment("position: \"%s\" is not a move; it and the moves after it are ignored",
                           rgszMove[imove]);
            cmove = imove;
        }
    }
    VSendToEngine("position %d %s", cmove, szFen);
    VSendMoves("moves", rgszMove, cmove);
    return 1;
}

// ---------------------------------------------------------------------------
// go [wtime N] [btime N] [winc N] [binc N] [movestogo N] [movetime N]
//    [depth N] [nodes N] [mate N] [infinite] [ponder] [searchmoves M ...]

// The parameters that take a number, in the order the engine line has them.
const char* const rgszGoValue[] = {"wtime", "btime",    "winc",  "binc", "movestogo",
                                   "movetime", "depth", "nodes", "mate"};
constexpr int cgovalue = sizeof rgszGoValue / sizeof rgszGoValue[0];
enum : int { igoWTIME, igoBTIME, igoWINC, igoBINC, igoMOVESTOGO, igoMOVETIME, igoDEPTH, igoNODES, igoMATE };

// Takes the number of parameter igo; returns 0 when it is refused. Clocks
// and times below zero (a flag that has fallen) are 0; the moves to go, the
// depth, the nodes and the moves to mate must be at least 1.
bool FGoValue(int igo, const char* szValue, int* rgval) {
    const long l = LReadNumber(szValue);
    if (igo >= igoMOVESTOGO && igo != igoMOVETIME && l < 1) {
        VPrSendComment("go: %s must be at least 1, not %ld; ignored", rgszGoValue[igo], l);
        return false;
    }
    rgval[igo] = l < 0 ? 0 : static_cast<int>(l);
    return true;
}

// The time the interface's own overhead takes, kept back from a clock or a
// time per move; a time not given stays not given.
int TmLessOverhead(int tm) {
    if (tm < 0)
        return tm;
    return tm > tmUciOverhead ? tm - tmUciOverhead : 0;
}

int FUciGo(char** argv, int argc) {
    int rgval[cgovalue] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool fInfinite = false;
    bool fPonder = false;
    int iargMoves = argc;  // the moves of "searchmoves"
    int cmoveSearch = 0;
    for (int iarg = 1; iarg < argc; iarg++) {
        int igo = 0;
        while (igo < cgovalue && std::strcmp(argv[iarg], rgszGoValue[igo]) != 0)
            igo++;
        if (igo < cgovalue) {
            if (iarg + 1 < argc && FNumberText(argv[iarg + 1]))
                FGoValue(igo, argv[++iarg], rgval);
            else
                VPrSendComment("go: %s needs a number; ignored", argv[iarg]);
        } else if (std::strcmp(argv[iarg], "infinite") == 0) {
            fInfinite = true;
        } else if (std::strcmp(argv[iarg], "ponder") == 0) {
            fPonder = true;
        } else if (std::strcmp(argv[iarg], "searchmoves") == 0) {
            // The moves run to the next word that is not one.
            iargMoves = iarg + 1;
            while (iarg + 1 < argc && FMoveText(argv[iarg + 1]))
                iarg++;
            cmoveSearch = iarg + 1 - iargMoves;
            if (cmoveSearch == 0)
                VPrSendComment("go: searchmoves without a move; ignored");
        } else {
            VPrSendComment("go: unknown parameter \"%s\"; ignored", argv[iarg]);
        }
    }
    // With no limit at all, "go" searches until "stop", as "go infinite".
    bool fLimited = false;
    for (int igo : {igoWTIME, igoBTIME, igoMOVETIME, igoDEPTH, igoNODES, igoMATE})
        fLimited = fLimited || rgval[igo] >= 0;
    const char* szMode = fPonder ? "ponder" : (fInfinite || !fLimited ? "infinite" : "think");
    if (cmoveSearch > 0)
        VSendMoves("searchmoves", argv + iargMoves, cmoveSearch);
    VSendToEngine("go %s %d %d %d %d %d %d %d %d %d", szMode, TmLessOverhead(rgval[igoWTIME]),
                  TmLessOverhead(rgval[igoBTIME]), rgval[igoWINC], rgval[igoBINC], rgval[igoMOVESTOGO],
                  TmLessOverhead(rgval[igoMOVETIME]), rgval[igoDEPTH], rgval[igoNODES], rgval[igoMATE]);
    return 1;
}

// ---------------------------------------------------------------------------
// The command table: command word, whether the engine must be running (and
// set up for UCI) before the handler, whether the command takes arguments,
// handler. Looked up top to bottom with an exact comparison.

struct UCICMD {
    const char* sz;
    int fNeedsEngine;
    int fTakesArgs;
    int (*pfn)(char** argv, int argc);
};

const UCICMD rguccmd[] = {
    {"uci", 0, 0, FUciUci},
    {"debug", 0, 1, FUciIgnore},
    {"isready", 1, 0, FUciIsready},
    {"setoption", 0, 1, FUciSetoption},
    {"register", 0, 1, FUciIgnore},
    {"ucinewgame", 1, 0, FUciNewgame},
    {"position", 1, 1, FUciPosition},
    {"go", 1, 1, FUciGo},
    {"stop", 0, 0, FUciStop},
    {"ponderhit", 0, 0, FUciPonderhit},
    {"quit", 0, 0, FUciQuit},
    {nullptr, 0, 0, nullptr},
};

const UCICMD* PuccmdFind(const char* sz) {
    const UCICMD* puccmd = rguccmd;
    while (puccmd->sz != nullptr && std::strcmp(puccmd->sz, sz) != 0)
        puccmd++;
    return puccmd->sz != nullptr ? puccmd : nullptr;
}

// Splits a UCI line: any run of blanks and tabs separates words.
int CszSplitUci(const char* szLine, char* szSplit, int cchSplit, char** argv, int cszMax) {
    std::snprintf(szSplit, static_cast<std::size_t>(cchSplit), "%s", szLine);
    for (char* pch = szSplit; *pch != '\0'; pch++) {
        if (*pch == '\t')
            *pch = ' ';
    }
    return CszVectorize(szSplit, argv, cszMax);
}

// The first command word of a line and where it is: words before it are
// skipped, as UCI has it. Null when the line has none.
const UCICMD* PuccmdOfLine(char** argv, int argc, int* piarg) {
    int iarg = 0;
    const UCICMD* puccmd = nullptr;
    while (iarg < argc && (puccmd = PuccmdFind(argv[iarg])) == nullptr)
        iarg++;
    *piarg = iarg;
    return puccmd;
}

// A line refused whole before its command runs (too long, too many words);
// a refused position line leaves no position behind it.
int FRefuseLine(char** argv, int argc) {
    int iarg;
    const UCICMD* puccmd = PuccmdOfLine(argv, argc, &iarg);
    if (puccmd == nullptr || puccmd->pfn != FUciPosition)
        return 1;
    if (!FEnsureUciEngine())
        return 0;
    return FRefusePosition();
}

}  // namespace

int FUciFirstLine(const char* szLine) {
    szLine += std::strspn(szLine, " \t");
    return std::strncmp(szLine, "uci", 3) == 0 &&
           (szLine[3] == '\0' || szLine[3] == ' ' || szLine[3] == '\t');
}

void VInitUciState() {
    fEngineSet = false;
    fUciPonder = 0;
    fUciOwnBook = -1;
    fUciAnalyseMode = 0;
    cpvlUci = 1;
    tmUciOverhead = 0;
    fUciLimit = -1;
    eloUci = -1;
    iSeedUci = -1;
}

int FHandleUciLine(const char* szLine) {
    // Main thread only; static, for the size of a whole game's position.
    static char szSplit[cchUCILINE];
    static char* argv[cszUCITOKENS + 1];
    const int argc = CszSplitUci(szLine, szSplit, sizeof szSplit, argv, cszUCITOKENS + 1);
    if (argc == 0)
        return 1;
    if (argc > cszUCITOKENS) {
        VPrSendComment("a line of more than %d words; ignored", cszUCITOKENS);
        return FRefuseLine(argv, argc);
    }
    int iarg;
    const UCICMD* puccmd = PuccmdOfLine(argv, argc, &iarg);
    if (iarg > 0)
        VPrSendComment("unknown command \"%s\"; ignored", argv[0]);
    if (puccmd == nullptr)
        return 1;
    if (!puccmd->fTakesArgs && argc > iarg + 1)
        VPrSendComment("%s takes no parameters: \"%s\" and after ignored", puccmd->sz, argv[iarg + 1]);
    if (puccmd->fNeedsEngine && !FEnsureUciEngine())
        return 0;
    return puccmd->pfn(argv + iarg, argc - iarg);
}

void VReadFromUci(const char* szFirstLine) {
    fUci = 1;
    if (!FHandleUciLine(szFirstLine))
        return;
    static char szLine[cchUCILINE];
    while (FReadStdinLine(szLine, sizeof szLine)) {
        // A line that fills the buffer may have been cut: refused whole.
        if (std::strlen(szLine) >= sizeof szLine - 1) {
            VPrSendComment("a line of %d characters or more; ignored", cchUCILINE - 1);
            static char szSplit[cchUCILINE];
            static char* argv[cszUCITOKENS + 1];
            const int argc = CszSplitUci(szLine, szSplit, sizeof szSplit, argv, cszUCITOKENS + 1);
            if (!FRefuseLine(argv, argc))
                return;
            continue;
        }
        if (!FHandleUciLine(szLine))
            return;
    }
}
