// winboard.cpp: the xboard front end on the main thread: the process entry,
// the input loop with its command table, board edit mode, and the output
// channel that both threads write through.
#include "frontend/winboard.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine_thread/ethread.h"
#include "frontend/prot_i.h"
#include "frontend/settings.h"
#include "frontend/uci.h"
#include "platform/winlayer.h"
#include "position/position.h"

std::atomic<int> coToMove{0};
std::atomic<int> iProtover{1};

// Both clocks until the interface sends "time" and "otim".
constexpr std::int32_t tmCLOCKSTART = 2 * tmSECOND;
// Seconds in a minute, for the base time of "level".
constexpr long long csecMINUTE = 60;
// At the end of input or "quit", the longest wait for the engine thread to
// finish the lines it has been given.
constexpr TM tmFINISHWAIT = 2 * tmSECOND;

int fForce;
int fAnalyze;
int fEngineStarted;
int fEditMode;
std::int32_t tmMyTime = tmCLOCKSTART;
std::int32_t tmOppTime = tmCLOCKSTART;
int coEdit;

// ---------------------------------------------------------------------------
// Output channel

void VSendToWinboard(const char* szFmt, ...) {
    // 1023 characters of text, then the newline: one write of the whole line.
    char szOut[cchLINE + 1];
    va_list args;
    va_start(args, szFmt);
    int cch = std::vsnprintf(szOut, cchLINE, szFmt, args);
    va_end(args);
    if (cch < 0)
        cch = 0;
    if (cch > cchLINE - 1)
        cch = cchLINE - 1;
    szOut[cch++] = '\n';
    VWriteStdout(szOut, cch);
}

void VErrorWb(const char* szMessage, const char* szArg) {
    if (fUci.load(std::memory_order_relaxed))
        VSendToWinboard("info string %s: %s", szMessage, szArg);
    else
        VSendToWinboard("Error (%s): %s", szMessage, szArg);
}

void VAssertFailedW(const char* szFile, int iLine) {
    // The bare source name: no directory, no extension.
    const char* szBase = std::strrchr(szFile, '/');
    szBase = szBase ? szBase + 1 : szFile;
    const char* pchDot = std::strrchr(szBase, '.');
    const int cchBase = pchDot ? static_cast<int>(pchDot - szBase) : static_cast<int>(std::strlen(szBase));
    char szName[128];
    std::snprintf(szName, sizeof szName, "%.*s", cchBase, szBase);
    VSendToWinboard("Assert Failed: %s+%d\n", szName, iLine);
    VExitProcess(1);
}

// ---------------------------------------------------------------------------
// Tokens and numbers

int CszVectorizeWb(char* sz, char** argv) { return CszVectorize(sz, argv, cszTOKENS); }

int CszVectorize(char* sz, char** argv, int cszMax) {
    auto FBlankWb = [](char ch) { return ch == ' ' || ch == '\t'; };
    int csz = 0;
    for (;;) {
        while (FBlankWb(*sz))
            sz++;
        if (*sz == '\0' || csz == cszMax)
            return csz;
        argv[csz++] = sz;
        while (!FBlankWb(*sz) && *sz != '\0')
            sz++;
        if (*sz == '\0')
            return csz;
        *sz++ = '\0';
    }
}

static long LClampInt(long long ll) {
    if (ll > INT_MAX)
        return INT_MAX;
    if (ll < INT_MIN)
        return INT_MIN;
    return static_cast<long>(ll);
}

long LReadNumber(const char* sz) { return ILeadingInt(sz); }

constexpr long long llPARTCAP = 1000000000;  // larger parts of a time are held here

// Reads seconds with an optional decimal fraction ("30", "0.5", ".25") into
// milliseconds; digits past the third decimal are dropped. Returns the first
// character not read (sz itself when there is nothing to read).
static const char* PchReadSecondsMs(const char* sz, long long* pllMs) {
    long long llSeconds = 0;
    for (; *sz >= '0' && *sz <= '9'; sz++) {
        llSeconds = llSeconds * 10 + (*sz - '0');
        if (llSeconds > llPARTCAP)
            llSeconds = llPARTCAP;
    }
    long long llMs = llSeconds * 1000;
    if (*sz == '.') {
        int msDigit = 100;
        for (sz++; *sz >= '0' && *sz <= '9'; sz++, msDigit /= 10)
            llMs += (*sz - '0') * msDigit;
    }
    *pllMs = llMs;
    return sz;
}

long LReadSecondsMs(const char* sz) {
    bool fNegative = false;
    if (*sz == '+' || *sz == '-')
        fNegative = *sz++ == '-';
    long long llMs;
    PchReadSecondsMs(sz, &llMs);
    return LClampInt(fNegative ? -llMs : llMs);
}

int FParseLevelBase(const char* sz, long* ptmBase, const char** pszError) {
    long long llMinutes = 0;
    long long llSecondsMs = 0;
    for (; *sz != '\0' && *sz != ':'; sz++) {
        if (*sz < '0' || *sz > '9') {
            *pszError = "bad 'minutes' value";
            return 0;
        }
        llMinutes = llMinutes * 10 + (*sz - '0');
        if (llMinutes > llPARTCAP)
            llMinutes = llPARTCAP;
    }
    if (*sz == ':' && *PchReadSecondsMs(sz + 1, &llSecondsMs) != '\0') {
        *pszError = "bad 'seconds' value";
        return 0;
    }
    *ptmBase = LClampInt(llMinutes * csecMINUTE * tmSECOND + llSecondsMs);
    return 1;
}

int FParseLevel(const char* szMoves, const char* szBase, const char* szInc, int* pcMoves,
                long* ptmBase, long* ptmInc, const char** pszError) {
    if (!FParseLevelBase(szBase, ptmBase, pszError))
        return 0;
    // A negative count or increment means none: read as 0, not as a
    // number the engine could take for a huge unsigned one.
    const long cMoves = LReadNumber(szMoves);
    *pcMoves = cMoves < 0 ? 0 : static_cast<int>(cMoves);
    const long long llInc = static_cast<long long>(LReadNumber(szInc)) * tmSECOND;
    *ptmInc = llInc < 0 ? 0 : LClampInt(llInc);
    return 1;
}

// ---------------------------------------------------------------------------
// Engine start on demand

int FEnsureEngine() {
    if (fEngineStarted)
        return 1;
    if (!FInitEngineThread(0, nullptr))
        return 0;
    fEngineStarted = 1;
    VPostSetValues();
    return 1;
}

// ---------------------------------------------------------------------------
// Board edit mode. The edit board is indexed a1 = 0 .. h8 = 63; pieces are
// kinds 0 to 5 and 6 for an empty square, colours 0, 1 and 2 for none.

struct EDITSQ {
    std::uint8_t pc;
    std::uint8_t co;
};
static_assert(sizeof(EDITSQ) == 2);

// Piece kinds per colour: szPieceLetters holds White's six, then Black's.
static_assert(sizeof szPieceLetters - 1 == 2 * cpcKINDS);
inline constexpr std::uint8_t pcEDITEMPTY = cpcKINDS;
inline constexpr char chEDITEMPTY = 'x';  // a placement's letter for an empty square
inline constexpr std::uint8_t coEDITNONE = 2;
inline constexpr int csqEDIT = cfileBOARD * crankBOARD;

constexpr int IsqEdit(int file, int rank) { return rank * cfileBOARD + file; }

static EDITSQ rgsqEdit[csqEDIT];

static bool FEditHolds(int isq, int pc, int co) {
    return rgsqEdit[isq].pc == pc && rgsqEdit[isq].co == co;
}

// Takes a placement such as "Ke1" or "xe1" (empty the square); returns 1 when
// the line was one.
static int FEditCmd(char** argv, int argc) {
    if (argc != 1 || std::strlen(argv[0]) != 3)
        return 0;
    const char chPiece = argv[0][0];
    const int pc = chPiece == chEDITEMPTY ? pcEDITEMPTY : PcOfLetter(chPiece, coWHITE, pcPAWN, pcKING);
    if (pc < 0)
        return 0;
    const char chFile = argv[0][1];
    const char chRank = argv[0][2];
    if (chFile < 'a' || chFile > 'h' || chRank < '1' || chRank > '8')
        return 0;
    EDITSQ& sq = rgsqEdit[IsqEdit(chFile - 'a', chRank - '1')];
    sq.pc = static_cast<std::uint8_t>(pc);
    sq.co = static_cast<std::uint8_t>(coEdit);
    return 1;
}

// Writes the FEN text of the edit board, with the side to move from
// coToMove and castling rights from where kings and rooks stand.
static void VEditFen(char* szFen, int cchFen) {
    int ich = 0;
    auto VPut = [&](char ch) {
        if (ich < cchFen - 1)
            szFen[ich++] = ch;
    };
    for (int rank = crankBOARD - 1; rank >= 0; rank--) {
        int cEmpty = 0;
        for (int file = 0; file < cfileBOARD; file++) {
            const EDITSQ& sq = rgsqEdit[IsqEdit(file, rank)];
            if (sq.pc == pcEDITEMPTY) {
                cEmpty++;
                continue;
            }
            if (cEmpty)
                VPut(static_cast<char>('0' + cEmpty));
            cEmpty = 0;
            VPut(szPieceLetters[sq.co * cpcKINDS + sq.pc]);
        }
        if (cEmpty)
            VPut(static_cast<char>('0' + cEmpty));
        if (rank > 0)
            VPut('/');
    }
    VPut(' ');
    VPut(coToMove.load() == 0 ? 'w' : 'b');
    VPut(' ');
    // Edit-board squares (not 0x88 numbers).
    constexpr int iA1 = IsqEdit(fileA, rank1), iE1 = IsqEdit(fileE, rank1), iH1 = IsqEdit(fileH, rank1);
    constexpr int iA8 = IsqEdit(fileA, rank8), iE8 = IsqEdit(fileE, rank8), iH8 = IsqEdit(fileH, rank8);
    const int ichCastle = ich;
    if (FEditHolds(iE1, pcKING, coWHITE) && FEditHolds(iH1, pcROOK, coWHITE))
        VPut('K');
    if (FEditHolds(iE1, pcKING, coWHITE) && FEditHolds(iA1, pcROOK, coWHITE))
        VPut('Q');
    if (FEditHolds(iE8, pcKING, coBLACK) && FEditHolds(iH8, pcROOK, coBLACK))
        VPut('k');
    if (FEditHolds(iE8, pcKING, coBLACK) && FEditHolds(iA8, pcROOK, coBLACK))
        VPut('q');
    if (ich == ichCastle)
        VPut('-');
    for (const char* pch = " - 0 1"; *pch; pch++)
        VPut(*pch);
    szFen[ich] = '\0';
}

// ---------------------------------------------------------------------------
// Command handlers: the unsplit line, the tokens and their count; nonzero to
// go on reading, 0 to end the program.

static int FCmdProtover(const char*, char** argv, int argc) {
    Assert(argc == 2);
    const long n = LReadNumber(argv[1]);
    iProtover = n < 2 ? 1 : static_cast<int>(n);
    if (n < 2)
        return 1;
    return FPrSendFeatures(FEnsureEngine);
}

static int FCmdXboard(const char*, char**, int argc) {
    Assert(argc == 1);
    return 1;
}

static int FCmdNew(const char*, char**, int argc) {
    Assert(argc == 1);
    fForce = 0;
    VSendToEngine("setboard %s", szSTARTFEN);
    VSendToEngine("sd 0");
    coToMove = 0;
    if (fAnalyze)
        VSendToEngine("analyze");
    return 1;
}

static int FCmdQuit(const char*, char**, int argc) {
    Assert(argc == 1);
    return 0;
}

static int FCmdForce(const char*, char**, int argc) {
    Assert(argc == 1);
    fForce = 1;
    VSendToEngine("abort");
    return 1;
}

static int FCmdGo(const char*, char**, int argc) {
    Assert(argc == 1);
    fForce = 0;
    fAnalyze = 0;
    VSendToEngine("think %ld %ld", static_cast<long>(tmMyTime), static_cast<long>(tmOppTime));
    return 1;
}

static int FCmdUnimplemented(const char*, char** argv, int argc) {
    Assert(argc >= 1);
    VErrorWb("Unimplemented", argv[0]);
    return 1;
}

static int FCmdWhite(const char*, char**, int argc) {
    Assert(argc == 1);
    if (fEditMode)
        coEdit = 0;
    return 1;
}

static int FCmdBlack(const char*, char**, int argc) {
    Assert(argc == 1);
    if (fEditMode)
        coEdit = 1;
    return 1;
}

static int FCmdLevel(const char* szLine, char** argv, int argc) {
    Assert(argc == 4);
    int cMoves;
    long tmBase;
    long tmInc;
    const char* szError;
    if (!FParseLevel(argv[1], argv[2], argv[3], &cMoves, &tmBase, &tmInc, &szError)) {
        VErrorWb(szError, szLine);
        return 1;
    }
    VSendToEngine("level %d %ld %ld", cMoves, tmBase, tmInc);
    return 1;
}

static int FCmdSt(const char*, char** argv, int argc) {
    Assert(argc == 2);
    const long tmMove = LReadSecondsMs(argv[1]);  // "st 0.5" is half a second
    VSendToEngine("st %lu", static_cast<unsigned long>(tmMove < 0 ? 0 : tmMove));
    return 1;
}

static int FCmdSd(const char*, char** argv, int argc) {
    Assert(argc == 2);
    long plyDepth = LReadNumber(argv[1]);
    if (plyDepth < 1)
        plyDepth = 1;
    VSendToEngine("sd %d", static_cast<int>(plyDepth));
    return 1;
}

// A clock of "time" or "otim": centiseconds to milliseconds.
static std::int32_t TmClockArg(const char* sz) {
    const long long llMs = static_cast<long long>(LReadNumber(sz)) * tmCENTISECOND;
    return static_cast<std::int32_t>(LClampInt(llMs));
}

static int FCmdTime(const char*, char** argv, int argc) {
    Assert(argc == 2);
    tmMyTime = TmClockArg(argv[1]);
    return 1;
}

static int FCmdOtim(const char*, char** argv, int argc) {
    Assert(argc == 2);
    tmOppTime = TmClockArg(argv[1]);
    return 1;
}

static int FCmdHook(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("movenow");
    return 1;
}

static int FCmdDot(const char*, char**, int argc) {
    Assert(argc == 1);
    if (!fEditMode) {
        VSendToEngine("status");
        return 1;
    }
    char szFen[cchFEN];
    VEditFen(szFen, sizeof szFen);
    fEditMode = 0;
    VSendToEngine("setboard %s", szFen);
    if (fAnalyze)
        VSendToEngine("analyze");
    return 1;
}

static int FCmdC(const char*, char**, int argc) {
    Assert(argc == 1);
    if (fEditMode)
        coEdit ^= 1;
    return 1;
}

static int FCmdPing(const char*, char** argv, int argc) {
    Assert(argc == 2);
    VSendToWinboard("pong %s", argv[1]);
    return 1;
}

static int FCmdDraw(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("draw");
    return 1;
}

// result, name and ics: the engine reads the line itself.
static int FCmdWholeLine(const char* szLine, char**, int) {
    VSendToEngine("%s", szLine);
    return 1;
}

static int FCmdResult(const char* szLine, char** argv, int argc) { return FCmdWholeLine(szLine, argv, argc); }

static int FCmdSetboard(const char*, char** argv, int argc) {
    Assert(argc == 7);
    VSendToEngine("setboard %s %s %s %s %s %s", argv[1], argv[2], argv[3], argv[4], argv[5], argv[6]);
    coToMove = argv[2][0] == 'w' ? 0 : 1;
    if (fAnalyze)
        VSendToEngine("analyze");
    return 1;
}

static int FCmdEdit(const char*, char**, int argc) {
    Assert(argc == 1);
    fEditMode = 1;
    coEdit = 0;
    for (EDITSQ& sq : rgsqEdit)
        sq = EDITSQ{pcEDITEMPTY, coEDITNONE};
    return 1;
}

static int FCmdHint(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("hint");
    return 1;
}

static int FCmdBk(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("bk");
    return 1;
}

static int FCmdUndo(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("undo");
    coToMove ^= 1;
    if (fAnalyze)
        VSendToEngine("analyze");
    return 1;
}

static int FCmdRemove(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("remove");
    return 1;
}

static int FCmdHard(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("ponder");
    return 1;
}

static int FCmdEasy(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("noponder");
    return 1;
}

static int FCmdPost(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("post");
    return 1;
}

static int FCmdNopost(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("nopost");
    return 1;
}

static int FCmdAnalyze(const char*, char**, int argc) {
    Assert(argc == 1);
    fForce = 0;
    fAnalyze = 1;
    VSendToEngine("analyze");
    return 1;
}

static int FCmdExit(const char*, char**, int argc) {
    Assert(argc == 1);
    fAnalyze = 0;
    VSendToEngine("abort");
    return 1;
}

static int FCmdName(const char* szLine, char** argv, int argc) {
    Assert(argc >= 2);
    return FCmdWholeLine(szLine, argv, argc);
}

static int FCmdRating(const char*, char** argv, int argc) {
    Assert(argc == 3);
    VSendToEngine("rating %ld %ld", LReadNumber(argv[1]), LReadNumber(argv[2]));
    return 1;
}

static int FCmdComputer(const char*, char**, int argc) {
    Assert(argc == 1);
    VSendToEngine("computer");
    return 1;
}

static int FCmdIcs(const char* szLine, char** argv, int argc) {
    Assert(argc == 2);
    return FCmdWholeLine(szLine, argv, argc);
}

// "option NAME=VALUE" (a name may hold blanks): the settings of xboard's
// Engine Settings dialog, and a setting's own command ("memory N"): the
// settings table's (settings.cpp).
static int FCmdOption(const char* szLine, char**, int argc) {
    Assert(argc >= 2);
    // A change that shows in the analysis at once (a new number of lines)
    // starts it again.
    if (FXbOption(szLine) && fAnalyze)
        VSendToEngine("analyze");
    return 1;
}

static int FCmdSetting(const char* szLine, char** argv, int argc) {
    Assert(argc == 2);
    VXbSettingCommand(szLine, argv[0], argv[1]);
    return 1;
}

// ---------------------------------------------------------------------------
// The xboard command table: command word, whether the engine thread must run
// before the handler, least and greatest token count (the command word
// included), handler (none: the line is accepted and ignored). Searched top
// to bottom with an exact, case-sensitive comparison of the first token.

using PFNWBCMD = int (*)(const char* szLine, char** argv, int argc);

struct WBCMD {
    const char* sz;
    int fNeedsEngine;
    int cszMin;
    int cszMax;
    PFNWBCMD pfn;
};

static const WBCMD rgwbcmd[] = {
    {"protover", 0, 2, 2, FCmdProtover},
    {"xboard", 0, 1, 1, FCmdXboard},
    {"accepted", 1, 0, 256, nullptr},
    {"rejected", 1, 0, 256, nullptr},
    {"new", 1, 1, 1, FCmdNew},
    {"variant", 1, 0, 256, nullptr},
    {"quit", 1, 1, 1, FCmdQuit},
    {"random", 1, 0, 256, nullptr},
    {"force", 1, 1, 1, FCmdForce},
    {"go", 1, 1, 1, FCmdGo},
    {"playother", 1, 0, 256, FCmdUnimplemented},
    {"white", 1, 1, 1, FCmdWhite},
    {"black", 1, 1, 1, FCmdBlack},
    {"level", 1, 4, 4, FCmdLevel},
    {"st", 1, 2, 2, FCmdSt},
    {"sd", 1, 2, 2, FCmdSd},
    {"time", 1, 2, 2, FCmdTime},
    {"otim", 1, 2, 2, FCmdOtim},
    {"usermove", 1, 0, 256, FCmdUnimplemented},
    {"?", 1, 1, 1, FCmdHook},
    {".", 1, 1, 1, FCmdDot},
    {"c", 1, 1, 1, FCmdC},
    {"#", 1, 0, 256, nullptr},
    {"ping", 1, 2, 2, FCmdPing},
    {"draw", 1, 1, 1, FCmdDraw},
    {"result", 1, 0, 256, FCmdResult},
    {"setboard", 1, 7, 7, FCmdSetboard},
    {"edit", 1, 1, 1, FCmdEdit},
    {"hint", 1, 1, 1, FCmdHint},
    {"bk", 1, 1, 1, FCmdBk},
    {"undo", 1, 1, 1, FCmdUndo},
    {"remove", 1, 1, 1, FCmdRemove},
    {"hard", 1, 1, 1, FCmdHard},
    {"easy", 1, 1, 1, FCmdEasy},
    {"post", 1, 1, 1, FCmdPost},
    {"nopost", 1, 1, 1, FCmdNopost},
    {"analyze", 1, 1, 1, FCmdAnalyze},
    {"exit", 1, 1, 1, FCmdExit},
    {"name", 1, 2, 256, FCmdName},
    {"rating", 1, 3, 3, FCmdRating},
    {"computer", 1, 1, 1, FCmdComputer},
    {"pause", 1, 0, 256, FCmdUnimplemented},
    {"resume", 1, 0, 256, FCmdUnimplemented},
    {"ics", 1, 2, 2, FCmdIcs},
    {"option", 1, 2, 256, FCmdOption},
    {nullptr, 0, 0, 0, nullptr},
};
static_assert(sizeof rgwbcmd / sizeof rgwbcmd[0] == 45 + 1);

// The row of every command of a setting ("memory N"; FXbSettingCommand).
static const WBCMD wbcmdSetting = {"", 1, 2, 2, FCmdSetting};

// ---------------------------------------------------------------------------
// The input loop

void VInitWinboardState() {
    fAnalyze = 0;
    iProtover = 1;
    fEditMode = 0;
    fForce = 0;
    fEngineStarted = 0;
    tmMyTime = tmCLOCKSTART;
    tmOppTime = tmCLOCKSTART;
    VInitSettings();
}

// A bare coordinate move: second and fourth characters are digits.
static bool FBareMove(const char* sz) {
    if (std::strlen(sz) < 4)
        return false;
    return sz[1] >= '0' && sz[1] <= '9' && sz[3] >= '0' && sz[3] <= '9';
}

int FHandleWbLine(const char* szLine) {
    char szSplit[cchLINE];
    char* argv[cszTOKENS];
    std::snprintf(szSplit, sizeof szSplit, "%s", szLine);
    const int argc = CszVectorizeWb(szSplit, argv);
    if (argc == 0)
        return 1;
    if (FBareMove(argv[0])) {
        // Further tokens are ignored; the engine judges the move.
        if (!FEnsureEngine())
            return 0;
        coToMove ^= 1;
        if (fForce)
            VSendToEngine("move %s", argv[0]);
        else if (fAnalyze)
            VSendToEngine("analyze %s", argv[0]);
        else
            VSendToEngine("think %ld %ld %s", static_cast<long>(tmMyTime), static_cast<long>(tmOppTime),
                          argv[0]);
        return 1;
    }
    const WBCMD* pwbcmd = rgwbcmd;
    while (pwbcmd->sz && std::strcmp(pwbcmd->sz, argv[0]) != 0)
        pwbcmd++;
    if (!pwbcmd->sz && FXbSettingCommand(argv[0]))
        pwbcmd = &wbcmdSetting;
    if (!pwbcmd->sz) {
        if (!(fEditMode && FEditCmd(argv, argc)))
            VErrorWb("Unknown command", argv[0]);
        return 1;
    }
    if (!pwbcmd->pfn)
        return 1;
    if (argc < pwbcmd->cszMin) {
        VErrorWb("too few parameters", szLine);
        return 1;
    }
    if (argc > pwbcmd->cszMax) {
        VErrorWb("too many parameters", szLine);
        return 1;
    }
    if (pwbcmd->fNeedsEngine && !FEnsureEngine())
        return 0;
    return pwbcmd->pfn(szLine, argv, argc);
}

void VReadFromWinboard() {
    char szLine[cchLINE];
    bool fFirstCommand = true;
    while (FReadStdinLine(szLine, sizeof szLine)) {
        // A session whose first command is "uci" speaks UCI to its end.
        if (fFirstCommand && FUciFirstLine(szLine)) {
            VReadFromUci(szLine);
            return;
        }
        fFirstCommand = fFirstCommand && szLine[std::strspn(szLine, " \t")] == '\0';
        if (!FHandleWbLine(szLine))
            return;
    }
}

int MainWinboard(int argc, char** argv) {
    VInitProcess();
    VInitWinboardState();
    VPrBanner();
    if (argc >= 2) {
        if (!FInitEngineThread(argc, argv))
            return 1;
        fEngineStarted = 1;
    }
    VReadFromWinboard();
    // Once the engine thread runs it may be searching or writing: end here,
    // with the output flushed, instead of running static destructors under
    // its feet; but first let it finish the lines it has been given.
    if (fEngineStarted) {
        VFinishEngine(tmFINISHWAIT);
        VExitProcess(1);
    }
    return 1;
}
