// uci.cpp: the UCI front end: its reader of long lines, its command table,
// and the engine lines each command becomes. The interface keeps the game
// and sends it whole with every "position"; the engine compares it with its
// own record, so that a game that goes on keeps its tables. A refused
// command or argument is reported as an "info string" and ignored.
#include "frontend/uci.h"

#include <cstdio>
#include <cstring>

#include "engine_thread/ethread.h"
#include "frontend/settings.h"
#include "frontend/winboard.h"
#include "platform/winlayer.h"
#include "position/position.h"

namespace {

// Tokens a line keeps: "position fen" with six fields, "moves" and a whole
// game record, and a few to spare. A line of more is refused.
constexpr int cszUCITOKENS = ccmGAME + 16;

// Moves per engine line "moves ...": each of at most five characters and a
// blank, so that a line fits the mailbox and its token array.
constexpr int cmoveCHUNK = 128;
static_assert(sizeof "moves" + cmoveCHUNK * 6 < cchLINE && cmoveCHUNK + 1 <= cszTOKENS);

constexpr int cchOPTION = 64;  // an option's name or value

// The engine thread has been told what a UCI session needs of it.
bool fEngineSet;

// Starts the engine when it has not started, and turns its thinking output
// on, which a UCI interface always reads (the options set before the start
// are posted as the engine starts: FEnsureEngine).
int FEnsureUciEngine() {
    if (!FEnsureEngine())
        return 0;
    if (!fEngineSet) {
        fEngineSet = true;
        VSendToEngine("post");
    }
    return 1;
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
    VSendToWinboard("id name %s", szENGINE_NAME);
    VSendToWinboard("id author the Tolvex developers");
    VSendUciOptions();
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
// setoption name <name> [value <value>]: the option itself is the settings
// table's (settings.cpp).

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
    VUciSetOption(szName, szValue);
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

// Root moves a "go searchmoves" passes on, each once: the most that fit one
// engine line with every limit (a move is at most five characters and a
// blank). No position has more than 218 legal moves; a list of more names
// some twice or names moves that are not legal.
constexpr int cmoveSEARCHMAX = 128;
static_assert(sizeof "go infinite" + cgoNUMBERS * sizeof " movestogo -2147483648" + sizeof " searchmoves" +
                  cmoveSEARCHMAX * 6 < cchLINE);
static_assert(2 + 2 * cgoNUMBERS + 1 + cmoveSEARCHMAX <= cszTOKENS);

// Takes the number of parameter igo; returns false when it is refused.
// Clocks and times below zero (a flag that has fallen) are 0; the moves to
// go, the depth, the nodes and the moves to mate must be at least 1.
bool FGoValue(int igo, const char* szValue, int* rgval) {
    const long l = LReadNumber(szValue);
    if (!FGoTime(igo) && l < 1) {
        VPrSendComment("go: %s must be at least 1, not %ld; ignored", rgszGoNumber[igo], l);
        return false;
    }
    rgval[igo] = l < 0 ? 0 : static_cast<int>(l);
    return true;
}

// The root moves of "searchmoves": the words after it that are moves, each
// taken once, at most cmoveSEARCHMAX. Leaves *piarg at the last word read.
int CmoveSearchMoves(char** argv, int argc, int* piarg, const char** rgszMove) {
    int cmove = 0;
    int iarg = *piarg;
    for (; iarg + 1 < argc && FMoveText(argv[iarg + 1]); iarg++) {
        bool fTaken = false;
        for (int imove = 0; imove < cmove && !fTaken; imove++)
            fTaken = std::strcmp(rgszMove[imove], argv[iarg + 1]) == 0;
        if (fTaken)
            continue;
        if (cmove == cmoveSEARCHMAX) {
            VPrSendComment("go: searchmoves: more than %d moves; the rest are ignored", cmoveSEARCHMAX);
            while (iarg + 1 < argc && FMoveText(argv[iarg + 1]))
                iarg++;
            break;
        }
        rgszMove[cmove++] = argv[iarg + 1];
    }
    *piarg = iarg;
    if (cmove == 0)
        VPrSendComment("go: searchmoves without a move; ignored");
    return cmove;
}

// The engine line of a "go": "go MODE", then each limit given by its name
// and number, then "searchmoves" and the root moves.
void VSendGo(const char* szMode, const int* rgval, const char* const* rgszMove, int cmove) {
    char szLine[cchLINE];
    int cch = std::snprintf(szLine, sizeof szLine, "go %s", szMode);
    for (int igo = 0; igo < cgoNUMBERS; igo++) {
        if (rgval[igo] >= 0)
            cch += std::snprintf(szLine + cch, sizeof szLine - static_cast<std::size_t>(cch), " %s %d",
                                 rgszGoNumber[igo], rgval[igo]);
    }
    if (cmove > 0)
        cch += std::snprintf(szLine + cch, sizeof szLine - static_cast<std::size_t>(cch), " searchmoves");
    for (int imove = 0; imove < cmove; imove++)
        cch += std::snprintf(szLine + cch, sizeof szLine - static_cast<std::size_t>(cch), " %s", rgszMove[imove]);
    VSendToEngine("%s", szLine);
}

int FUciGo(char** argv, int argc) {
    int rgval[cgoNUMBERS];
    for (int& val : rgval)
        val = -1;
    bool fInfinite = false;
    bool fPonder = false;
    bool fAsked = false;  // a limit was asked for, taken or not
    const char* rgszMove[cmoveSEARCHMAX];
    int cmoveSearch = 0;
    for (int iarg = 1; iarg < argc; iarg++) {
        int igo = 0;
        while (igo < cgoNUMBERS && std::strcmp(argv[iarg], rgszGoNumber[igo]) != 0)
            igo++;
        fAsked = fAsked || igo < cgoNUMBERS;
        if (igo < cgoNUMBERS) {
            if (iarg + 1 < argc && FUciNumberText(argv[iarg + 1]))
                FGoValue(igo, argv[++iarg], rgval);
            else
                VPrSendComment("go: %s needs a number; ignored", argv[iarg]);
        } else if (std::strcmp(argv[iarg], "infinite") == 0) {
            fInfinite = true;
        } else if (std::strcmp(argv[iarg], "ponder") == 0) {
            fPonder = true;
        } else if (std::strcmp(argv[iarg], "searchmoves") == 0) {
            cmoveSearch = CmoveSearchMoves(argv, argc, &iarg, rgszMove);  // the last list counts
        } else {
            VPrSendComment("go: unknown parameter \"%s\"; ignored", argv[iarg]);
            fAsked = true;
        }
    }
    // A bare "go" (root moves at most) searches until "stop", as "go
    // infinite"; one that asked for limits and had none that ends a search
    // taken searches to depth 1, as "go depth 1": it asked for no endless
    // search.
    bool fLimited = false;
    for (int igo : {igoWTIME, igoBTIME, igoMOVETIME, igoDEPTH, igoNODES, igoMATE})
        fLimited = fLimited || rgval[igo] >= 0;
    if (!fLimited && fAsked && !fInfinite && !fPonder) {
        VPrSendComment("go: no limit taken; searching to depth 1");
        rgval[igoDEPTH] = 1;
        fLimited = true;
    }
    VSendGo(fPonder ? "ponder" : (fInfinite || !fLimited ? "infinite" : "think"), rgval, rgszMove, cmoveSearch);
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

bool FUciNumberText(const char* sz) {
    if (*sz == '-' || *sz == '+')
        sz++;
    return *sz >= '0' && *sz <= '9';
}

int FUciFirstLine(const char* szLine) {
    szLine += std::strspn(szLine, " \t");
    return std::strncmp(szLine, "uci", 3) == 0 &&
           (szLine[3] == '\0' || szLine[3] == ' ' || szLine[3] == '\t');
}

void VInitUciState() { fEngineSet = false; }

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
