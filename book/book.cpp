// book.cpp: the opening book: compiling the text book of SAN lines into a set
// of position keys, the book store, choosing and listing book moves, and the
// normalised dump of the book text.
#include "book/book.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "book/sanmatch.h"
#include "frontend/prot_i.h"
#include "platform/fileopen.h"
#include "platform/winlayer.h"
#include "search/search.h"

namespace {

// ---------------------------------------------------------------------------
// The book store: one open-addressing table of full position keys, filled
// when a book is compiled and only read afterwards. Key 0 marks an empty
// slot. The table is never filled beyond three quarters, so a probe always
// ends at an empty slot; the probes are bounded by the table size all the
// same. Two stores of the same size exist once start-up has reserved them:
// the book in use, and a spare that a book named at run time is compiled
// into, so that the book in use stays whole until the new one has compiled.

using BN = HASHK;

struct STORE {
    BN* rgbn = nullptr;         // the slots; null when none were allocated
    std::int32_t cbn = 0;       // number of slots
    std::int32_t cbnUsed = 0;   // positions stored
    std::int32_t cbnLimit = 0;  // fill limit: floor(3 * cbn / 4)
};

STORE storeBook;                  // the book the engine plays from
STORE storeSpare;                 // room for the next book compiled at run time
STORE* pstoreFill = &storeBook;   // the store the compiler fills

// The largest store: 2^26 slots, 2^29 bytes, as large as the main table can
// be.
constexpr std::int32_t cbnMAX = 1 << 26;

std::int32_t IbnHome(const STORE& store, HASHK hashk) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hashk) %
                                     static_cast<std::uint32_t>(store.cbn));
}

// Sizes and clears a store for a budget of cbMax bytes, at most cbnMAX
// slots. A second call (the tests compile many books in one process) gives
// up the earlier table first. Returns 0 when the memory cannot be had;
// *pcbAsked gets the size asked for, *pfCut whether the budget was cut.
int FAllocStore(STORE* pstore, std::int32_t cbMax, std::int32_t* pcbAsked, bool* pfCut) {
    if (pstore->rgbn != nullptr)
        VFreeZeroed(pstore->rgbn, static_cast<std::size_t>(pstore->cbn) * sizeof(BN));
    pstore->rgbn = nullptr;
    std::int32_t cbn = cbMax / static_cast<std::int32_t>(sizeof(BN));
    if (cbn < 1)
        cbn = 1;
    *pfCut = cbn > cbnMAX;
    if (*pfCut)
        cbn = cbnMAX;
    pstore->cbn = cbn;
    pstore->cbnLimit = static_cast<std::int32_t>((3 * static_cast<std::int64_t>(cbn)) / 4);
    pstore->cbnUsed = 0;
    *pcbAsked = static_cast<std::int32_t>(static_cast<std::int64_t>(cbn) * sizeof(BN));
    // The system's zero pages are empty slots already.
    pstore->rgbn = static_cast<BN*>(PvAllocZeroed(static_cast<std::size_t>(cbn) * sizeof(BN)));
    return pstore->rgbn != nullptr;
}

// Empties a store that already has its table.
void VEmptyStore(STORE* pstore) {
    if (pstore->cbnUsed > 0)
        VZeroAgain(pstore->rgbn, static_cast<std::size_t>(pstore->cbn) * sizeof(BN));
    pstore->cbnUsed = 0;
}

// Adds a key to the store being filled. Returns 0 when the store has now
// reached its fill limit.
int FInsertStore(HASHK hashk) {
    if (hashk == 0)
        return 1;  // would read as an empty slot; such a position is not kept
    STORE& store = *pstoreFill;
    std::int32_t ibn = IbnHome(store, hashk);
    for (std::int32_t cprobe = 0; cprobe < store.cbn; cprobe++) {
        if (store.rgbn[ibn] == hashk)
            return 1;
        if (store.rgbn[ibn] == 0) {
            store.rgbn[ibn] = hashk;
            store.cbnUsed++;
            return store.cbnUsed < store.cbnLimit;
        }
        ibn = ibn + 1 == store.cbn ? 0 : ibn + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The compiler.

constexpr int cchBOOKLINE = 512;  // 511 characters of a line and a terminator
constexpr int cplyBOOKLINE = 256;
constexpr int ctokBOOKLINE = cchBOOKLINE / 2 + 1;  // tokens are separated
constexpr int cchTRAILER = 128;                     // a trailing comment's column - 1

// A dump line holds at most every ply in the fuller move form ("%d. " with a
// three-digit number, seven characters of SAN, the mark and a blank), the
// blanks up to the comment column and the comment itself. It is written
// whole, however long.
constexpr int cchMOVEFORM = 5 + 7 + 1 + 1;
constexpr int cchDUMPLINE = cplyBOOKLINE * cchMOVEFORM + cchTRAILER + cchBOOKLINE + 16;

// Plies and move numbers: white's move n is ply 2n - 2, black's the ply
// after it; the same side's previous move is one full move back.
constexpr int cplyMOVE = 2;
constexpr int PlyOfWhiteMove(int nMove) { return cplyMOVE * (nMove - 1); }
constexpr int NMoveOfPly(int ply) { return ply / cplyMOVE + 1; }
static_assert(PlyOfWhiteMove(NMoveOfPly(7)) == 6);
// A leading move number stops growing here (any such line is discontiguous).
constexpr int nMOVECAP = 100000;

constexpr int cchSAN = 8;  // seven characters of SAN and a terminator

// What carries over from one book line to the next. The engine's board
// stands at the end of the last book line with its moves made (not played as
// game moves: captured pieces stay in their lists, flagged), so that the next
// line takes moves back to its start ply instead of replaying the moves it
// shares with the last one. Three state entries from isteWINDOW on are the
// board's working window: the first the state of the ply on the board, the
// second the state after a move tried or made there, the third the replies'
// state that the check and mate test of a SAN text needs. The window lies
// above entry 0, which stands for a game position without captured pieces
// (Debug builds check the position after every make and unmake against it).
constexpr int isteWINDOW = 1;

struct LINESTATE {
    CM rgcm[cplyBOOKLINE];               // the move at each ply of the last book line
    bool rgfQ[cplyBOOKLINE];             // its questionable marks
    char rgszSan[cplyBOOKLINE][cchSAN];  // its SAN text, for the fuller dump
    PI* rgppiCaptured[cplyBOOKLINE];     // its victim, to take it back
    PLYSTATE rgps[cplyBOOKLINE + 1];     // the state before each move, and after the last
    int cply;                            // plies the last book line reached
    int cplyBoard;                       // moves on the board; -1 before the first book line
};

// One output line of the dump, assembled while the book line is handled.
struct DUMPLINE {
    char sz[cchDUMPLINE + 1];  // and a newline
    int cch;
};

// One book line while it is handled.
struct BOOKLINE {
    CON* pcon;
    LINESTATE* pls;
    int dmode;
    int ply;           // the ply of the line's next move
    int cplyPrev;      // plies the previous line reached
    bool fSameAsPrev;  // compact dump: no own move has differed from it yet
    DUMPLINE dl;
};

void VDumpAppend(DUMPLINE* pdl, const char* szFmt, ...) __attribute__((format(printf, 2, 3)));

void VDumpAppend(DUMPLINE* pdl, const char* szFmt, ...) {
    const int cchRoom = cchDUMPLINE - pdl->cch;
    if (cchRoom <= 1)
        return;
    va_list args;
    va_start(args, szFmt);
    const int cch = std::vsnprintf(pdl->sz + pdl->cch, static_cast<std::size_t>(cchRoom), szFmt, args);
    va_end(args);
    if (cch > 0)
        pdl->cch += cch < cchRoom ? cch : cchRoom - 1;
}

// A move in the dump's move form: the number before a white move, the SAN,
// the mark, a blank.
void VDumpMove(DUMPLINE* pdl, int ply, const char* szSan, bool fQuestionable) {
    if ((ply & 1) == 0)
        VDumpAppend(pdl, "%d. ", NMoveOfPly(ply));
    VDumpAppend(pdl, "%s%s ", szSan, fQuestionable ? "?" : "");
}

// Writes a line whole: through the output channel when it fits there, else
// with its newline in one write of its own (the buffer keeps room for it).
void VDumpWrite(DUMPLINE* pdl) {
    if (pdl->cch < cchLINE) {
        VSendToWinboard("%s", pdl->sz);
        return;
    }
    pdl->sz[pdl->cch] = '\n';
    VWriteStdout(pdl->sz, pdl->cch + 1);
}

void VSanOf(CON* pcon, STE* pste, const CM* pcm, char* szSan) {
    SAN san;
    VCmToSan(pcon, pste, pcm, &san);
    VSanToSz(&san, szSan);
}

// ---------------------------------------------------------------------------
// The compiler's board (see LINESTATE).

// The state of the entry, whose position is the one on the board; whether
// its side to move is in check comes from the caller.
void VKeepState(const STE* pste, bool fInCheck, PLYSTATE* pps) {
    *pps = *pste;
    pps->fInCheck = fInCheck;
}

// Puts the state of the ply on the board into the working window, with the
// sides to move of its three entries (White moves at even plies).
STE* PsteWindow(CON* pcon, const LINESTATE* pls) {
    STE* pste = &pcon->rgste[isteWINDOW];
    const PLYSTATE& ps = pls->rgps[pls->cplyBoard];
    const int co = (pls->cplyBoard & 1) == 0 ? coWHITE : coBLACK;
    pste[0].co = co;
    pste[1].co = co ^ 1;
    pste[2].co = co;
    static_cast<PLYSTATE&>(*pste) = ps;
    pste->fNull = 0;
    pste->pcmFirst = &pcon->rgcm[0];
    return pste;
}

// Sets the board up at the start position, before the first book line.
int FStartBoard(CON* pcon, LINESTATE* pls) {
    if (!FInitCon(pcon, szSTARTFEN))
        return 0;
    VKeepState(&pcon->rgste[0], pcon->rgste[0].fInCheck != 0, &pls->rgps[0]);
    pls->cplyBoard = 0;
    return 1;
}

// Makes a legal move of the window's first entry on the board, and keeps it
// as the line's move at the board's ply with its mark and SAN text (whose
// check mark tells whether the move gives check). The second entry then
// holds the position after it.
void VMakeBoardMove(CON* pcon, LINESTATE* pls, const CM& cm, bool fQuestionable,
                    const char* szSan) {
    const int ply = pls->cplyBoard;
    STE* pste = &pcon->rgste[isteWINDOW];
    VMakeMove(pcon, pste, &cm);
    int ich = 0;
    for (; ich < cchSAN - 1 && szSan[ich] != '\0'; ich++)
        pls->rgszSan[ply][ich] = szSan[ich];
    pls->rgszSan[ply][ich] = '\0';
    const bool fCheck = ich > 0 && (szSan[ich - 1] == '+' || szSan[ich - 1] == '#');
    VKeepState(pste + 1, fCheck, &pls->rgps[ply + 1]);
    pls->rgppiCaptured[ply] = pste->ppiCaptured;
    pls->rgcm[ply] = cm;
    pls->rgfQ[ply] = fQuestionable;
    pls->cplyBoard = ply + 1;
}

// Takes the board's moves back down to ply, each from the window holding the
// state before it: the position that its unmake leaves.
void VTakeBackTo(CON* pcon, LINESTATE* pls, int ply) {
    while (pls->cplyBoard > ply) {
        const int plyMove = --pls->cplyBoard;
        STE* pste = PsteWindow(pcon, pls);
        pste->ppiCaptured = pls->rgppiCaptured[plyMove];
        VUnmakeMove(pcon, pste, &pls->rgcm[plyMove]);
    }
}

// Plays the board's moves as game moves from the start position, so that the
// engine's position and game record end as those of the last line handled,
// as when every line is played as a game from the start.
void VSettleBoard(CON* pcon, const LINESTATE* pls) {
    if (pls->cplyBoard < 0 || !FInitCon(pcon, szSTARTFEN))
        return;
    for (int ply = 0; ply < pls->cplyBoard; ply++) {
        char szMove[8];
        VCmToSz(&pls->rgcm[ply], szMove);
        if (!FAdvance(pcon, szMove))
            return;
    }
}

// Settles the board whenever FGenBook returns once its lines have begun.
struct BOARDSETTLER {
    CON* pcon;
    const LINESTATE* pls;
    ~BOARDSETTLER() { VSettleBoard(pcon, pls); }
};

// A token that reads as a non-zero decimal number at its start (optional
// sign, digits, anything after): a move number between moves.
bool FMoveNumberToken(const char* sz) {
    if (*sz == '+' || *sz == '-')
        sz++;
    bool fNonZero = false;
    bool fDigit = false;
    for (; *sz >= '0' && *sz <= '9'; sz++) {
        fDigit = true;
        if (*sz != '0')
            fNonZero = true;
    }
    return fDigit && fNonZero;
}

// Splits a book line at blanks and tabs, in place. A token that begins with
// "(" takes the rest of the line and ends the splitting.
int CtokSplit(char* sz, char** rgszTok) {
    int ctok = 0;
    char* pch = sz;
    for (;;) {
        while (*pch == ' ' || *pch == '\t')
            pch++;
        if (*pch == '\0' || ctok == ctokBOOKLINE)
            return ctok;
        rgszTok[ctok++] = pch;
        if (*pch == '(')
            return ctok;
        while (*pch != '\0' && *pch != ' ' && *pch != '\t')
            pch++;
        if (*pch == '\0')
            return ctok;
        *pch++ = '\0';
    }
}

// A book text longer than this is refused: a file that grows as fast as it
// is read would otherwise keep the start-up reading for ever (an endless
// device or pipe is no regular file, refused at the open). It is far more
// than the text of any book that the store holds at its usual sizes.
constexpr std::int64_t cbBOOKTEXTMAX = 64 * 1024 * 1024;

// Reads the next line as fgets does: at most cchBOOKLINE - 1 characters, up
// to and including a newline, the rest of a longer line left for the next
// read. Adds the bytes read to *pcbText. Returns false when nothing could be
// read (the end of the file, or a read error).
bool FReadBookLine(std::FILE* pfile, char* szLine, std::int64_t* pcbText) {
    int cch = 0;
    int ch;
    while (cch < cchBOOKLINE - 1 && (ch = std::getc(pfile)) != EOF) {
        szLine[cch++] = static_cast<char>(ch);
        if (ch == '\n')
            break;
    }
    szLine[cch] = '\0';
    *pcbText += cch;
    return cch > 0;
}

bool FCommentLine(const char* sz) {
    return sz[0] == '\0' || sz[0] == '/' || sz[0] == '#' || sz[0] == '*' || sz[0] == ';';
}

// The start ply of a book line: a leading move number (white's move, or
// black's with two dots after the digits), and "..." after a white one.
// Sets *pitok to the first token it did not consume. Returns null, or the
// message that rejects the line.
const char* SzReadStartPly(char* const* rgszTok, int ctok, int* pitok, int* pplyStart) {
    int itok = 0;
    int plyStart = 0;
    if (ctok > 0 && rgszTok[0][0] >= '0' && rgszTok[0][0] <= '9') {
        const char* pch = rgszTok[0];
        int nMove = 0;
        for (; *pch >= '0' && *pch <= '9'; pch++) {
            if (nMove < nMOVECAP)
                nMove = nMove * 10 + (*pch - '0');
        }
        if (nMove == 0)
            return "Move number 0 in opening line";
        plyStart = PlyOfWhiteMove(nMove);
        if (pch[0] == '.' && pch[1] == '.')
            plyStart++;
        itok = 1;
    }
    if ((plyStart & 1) == 0 && itok < ctok && std::strcmp(rgszTok[itok], "...") == 0) {
        plyStart++;
        itok++;
    }
    *pitok = itok;
    *pplyStart = plyStart;
    return nullptr;
}

// Takes the board back to the line's start ply: the first plyStart moves of
// the previous line stay on it, carried over with their marks. Prints them in
// a dump mode. The first book line sets the board up.
const char* SzCarryOver(BOOKLINE* pbl, int plyStart) {
    LINESTATE* pls = pbl->pls;
    if (pls->cplyBoard < 0 && !FStartBoard(pbl->pcon, pls))
        return "Can't set up the starting position";
    for (int ply = 0; ply < plyStart; ply++) {
        if (pbl->dmode == dmodeFULL)
            VDumpMove(&pbl->dl, ply, pls->rgszSan[ply], pls->rgfQ[ply]);
        else if (pbl->dmode == dmodeCOMPACT)
            VDumpAppend(&pbl->dl, "  ");
    }
    VTakeBackTo(pbl->pcon, pls, plyStart);
    return nullptr;
}

// Prints one of the line's own moves in a dump mode. The compact form leaves
// two blanks for each move the previous line played at the same ply, up to
// the first that differs; a black move there gets its number and "...".
// Reads the previous line's move at this ply: call before it is replaced.
void VDumpOwnMove(BOOKLINE* pbl, const CM& cm, const char* szSan, bool fQuestionable) {
    const int ply = pbl->ply;
    if (pbl->dmode == dmodeFULL) {
        VDumpMove(&pbl->dl, ply, szSan, fQuestionable);
        return;
    }
    if (pbl->dmode != dmodeCOMPACT)
        return;
    const CM& cmPrev = pbl->pls->rgcm[ply];
    if (pbl->fSameAsPrev && ply < pbl->cplyPrev && cmPrev.isqFrom == cm.isqFrom &&
        cmPrev.isqTo == cm.isqTo && (cmPrev.cmf & cmfPROMOTE) == (cm.cmf & cmfPROMOTE)) {
        VDumpAppend(&pbl->dl, "  ");
        return;
    }
    if (pbl->fSameAsPrev && (ply & 1) != 0)
        VDumpAppend(&pbl->dl, "%d. ... ", NMoveOfPly(ply));
    pbl->fSameAsPrev = false;
    VDumpMove(&pbl->dl, ply, szSan, fQuestionable);
}

// Plays one move token of the line: its questionable mark (its own "?", or
// that of the same side's previous move), the legal move with exactly its SAN
// text, the dump, the move on the board and the store. itok is the token's
// index on the line, for the message. Returns null, or the message that
// rejects the line (formatted into szMsg when it names the token).
const char* SzPlayToken(BOOKLINE* pbl, char* szTok, int itok, char* szMsg, int cchMsg) {
    CON* pcon = pbl->pcon;
    LINESTATE* pls = pbl->pls;
    const int ply = pbl->ply;
    Assert(ply == pls->cplyBoard);
    bool fQuestionable;
    if (char* pchMark = std::strchr(szTok, '?')) {
        *pchMark = '\0';
        fQuestionable = true;
    } else {
        fQuestionable = ply >= cplyMOVE && pls->rgfQ[ply - cplyMOVE];
    }
    if (ply >= cplyBOOKLINE)
        return "Opening line too long";
    STE* pste = PsteWindow(pcon, pls);
    const CM* pcm = PcmMatchSan(pcon, pste, szTok);
    if (pcm == nullptr) {
        std::snprintf(szMsg, static_cast<std::size_t>(cchMsg),
                      "Illegal move for %s, token %d on line",
                      pste->co == coWHITE ? "white" : "black", itok + 1);
        return szMsg;
    }
    const CM cm = *pcm;
    VDumpOwnMove(pbl, cm, szTok, fQuestionable);
    VMakeBoardMove(pcon, pls, cm, fQuestionable, szTok);
    pbl->ply++;
    if (!fQuestionable && !FInsertStore(HashkFullOfEntry(pcon, pste + 1)))
        return "Book memory full";
    return nullptr;
}

// Ends a dump line: a trailing comment goes to its column, then the line is
// written.
void VDumpEnd(DUMPLINE* pdl, const char* szTrailer) {
    if (szTrailer != nullptr) {
        while (pdl->cch < cchTRAILER)
            VDumpAppend(pdl, " ");
        VDumpAppend(pdl, "%s", szTrailer);
    }
    VDumpWrite(pdl);
}

// Handles one book line: carries the start of the previous line over, plays
// and stores the line's moves, and in a dump mode prints the line. Returns
// null, or the message of the book error that rejects the line.
const char* SzBookLine(CON* pcon, char* szLine, LINESTATE* pls, int dmode, char* szMsg,
                       int cchMsg) {
    char* rgszTok[ctokBOOKLINE];
    const int ctok = CtokSplit(szLine, rgszTok);
    int itok = 0;
    int plyStart = 0;
    if (const char* szError = SzReadStartPly(rgszTok, ctok, &itok, &plyStart))
        return szError;
    if (plyStart > pls->cply)
        return "Discontiguous opening line";

    BOOKLINE bl;
    bl.pcon = pcon;
    bl.pls = pls;
    bl.dmode = dmode;
    bl.ply = plyStart;
    bl.cplyPrev = pls->cply;
    bl.fSameAsPrev = true;
    bl.dl.cch = 0;
    bl.dl.sz[0] = '\0';
    if (const char* szError = SzCarryOver(&bl, plyStart))
        return szError;

    const char* szTrailer = nullptr;
    for (; itok < ctok; itok++) {
        char* szTok = rgszTok[itok];
        if (szTok[0] == '(') {
            szTrailer = szTok;
            break;
        }
        if (FMoveNumberToken(szTok))
            continue;
        if (const char* szError = SzPlayToken(&bl, szTok, itok, szMsg, cchMsg))
            return szError;
    }
    pls->cply = bl.ply;
    if (dmode != dmodeNONE)
        VDumpEnd(&bl.dl, szTrailer);
    return nullptr;
}

}  // namespace

void VStrip(char* sz) {
    if (char* pch = std::strchr(sz, '\n'))
        *pch = '\0';
}

void VBookError(const char* szFile, int iLine, const char* szMessage) {
    VPrSendComment("Book error (%s, line %d) : %s.", szFile, iLine, szMessage);
}

namespace {

// The name of the book file: the one start-up was given, then the last one
// compiled at run time.
char szBookFile[cchBOOKFILE];
// A book is in the store (compiled at start-up or since).
bool fBookCompiled;

// The board a book named at run time is compiled on, so that the game's own
// stays as it is.
CON conCompile;

void VNoteBookFile(const char* szFile) {
    std::snprintf(szBookFile, sizeof szBookFile, "%s", szFile);
}

// Compiles the book file into the store being filled, which is empty;
// prints it back in a dump mode. Returns 1 when the whole file was read in
// normal mode; 0 after an error and always after a dump.
int FCompileBook(CON* pcon, const char* szFile, int dmode) {
    bool fNotRegular = false;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> pfile(PfileOpenRegular(szFile, &fNotRegular),
                                                             &std::fclose);
    if (!pfile) {
        VPrSendComment(fNotRegular ? "Can't open book: \"%s\" (not a regular file)"
                                   : "Can't open book: \"%s\"",
                       szFile);
        return 0;
    }
    static LINESTATE ls;  // 21 KB: kept off the stack
    ls.cply = 0;
    ls.cplyBoard = -1;
    const BOARDSETTLER settler{pcon, &ls};
    char szLine[cchBOOKLINE];
    char szMsg[96];
    int iLine = 0;
    std::int64_t cbText = 0;
    while (FReadBookLine(pfile.get(), szLine, &cbText)) {
        iLine++;
        if (cbText > cbBOOKTEXTMAX) {
            std::snprintf(szMsg, sizeof szMsg, "Book text longer than %lld bytes",
                          static_cast<long long>(cbBOOKTEXTMAX));
            VBookError(szFile, iLine, szMsg);
            return 0;
        }
        VStrip(szLine);
        const std::size_t cch = std::strlen(szLine);
        if (cch > 0 && szLine[cch - 1] == '\r')
            szLine[cch - 1] = '\0';  // part of a CR LF line ending
        if (FCommentLine(szLine)) {
            if (dmode != dmodeNONE)
                VSendToWinboard("%s", szLine);
            continue;
        }
        if (const char* szError = SzBookLine(pcon, szLine, &ls, dmode, szMsg, sizeof szMsg)) {
            VBookError(szFile, iLine, szError);
            return 0;
        }
    }
    if (std::ferror(pfile.get())) {  // a read error
        VPrSendComment("Can't read book: \"%s\"", szFile);
        return 0;
    }
    if (dmode != dmodeNONE)
        return 0;
    VPrSendComment("%d book positions", static_cast<int>(pstoreFill->cbnUsed));
    return 1;
}

}  // namespace

int FGenBook(CON* pcon, const char* szFile, std::int32_t cbMax, int dmode) {
    std::int32_t cbAsked = 0;
    bool fCut = false;
    fBookCompiled = false;
    const int fAllocated = FAllocStore(&storeBook, cbMax, &cbAsked, &fCut);
    if (fCut && dmode == dmodeNONE)
        VPrSendComment("%d bytes book memory (cut to the largest table)", static_cast<int>(cbAsked));
    if (!fAllocated) {
        VPrSendComment("Can't allocate book memory: %d bytes", static_cast<int>(cbAsked));
        return 0;
    }
    VNoteBookFile(szFile);
    pstoreFill = &storeBook;
    fBookCompiled = FCompileBook(pcon, szFile, dmode) != 0;
    return fBookCompiled;
}

void VReserveBook(const char* szFile, std::int32_t cbMax) {
    std::int32_t cbAsked = 0;
    bool fCut = false;
    if (!fBookCompiled) {
        VNoteBookFile(szFile);
        FAllocStore(&storeBook, cbMax, &cbAsked, &fCut);
    }
    FAllocStore(&storeSpare, cbMax, &cbAsked, &fCut);
}

int FRecompileBook(const char* szFile) {
    if (szFile == nullptr)
        szFile = szBookFile;
    if (storeSpare.rgbn == nullptr) {
        VPrSendComment("Can't allocate book memory: %d bytes",
                       static_cast<int>(static_cast<std::int64_t>(storeSpare.cbn) * sizeof(BN)));
        return 0;
    }
    char szFileKept[cchBOOKFILE];  // szFile may be the name kept here
    std::snprintf(szFileKept, sizeof szFileKept, "%s", szFile);
    VEmptyStore(&storeSpare);
    pstoreFill = &storeSpare;
    const int fCompiled = FCompileBook(&conCompile, szFileKept, dmodeNONE);
    pstoreFill = &storeBook;
    if (!fCompiled)
        return 0;
    std::swap(storeBook, storeSpare);
    VNoteBookFile(szFileKept);
    fBookCompiled = true;
    return 1;
}

int FBookCompiled() { return fBookCompiled ? 1 : 0; }

const char* SzBookFile() { return szBookFile; }

bool FBnHashSet(HASHK hashk) {
    const STORE& store = storeBook;
    if (store.rgbn == nullptr)
        return false;
    std::int32_t ibn = IbnHome(store, hashk);
    for (std::int32_t cprobe = 0; cprobe < store.cbn && store.rgbn[ibn] != 0; cprobe++) {
        if (store.rgbn[ibn] == hashk)
            return true;
        ibn = ibn + 1 == store.cbn ? 0 : ibn + 1;
    }
    return false;
}

// Room for the book moves of a position: no position has more than 218
// legal moves.
constexpr int ccmCANDIDATES = 256;

int FBookMove(CON* pcon) {
    GAME& game = pcon->game;
    if (pcon->smode != smodeThink || !pcon->fUseBook || pcon->fAnalyseMode || game.ccm >= cplyBOOKWINDOW)
        return 0;
    // A search held to a number of nodes or to a mate is asked for what the
    // search finds, not for a book move.
    if (pcon->lim.cnodes != 0 || pcon->lim.cmoveMate != 0)
        return 0;
    STE* pste = &pcon->rgste[0];
    VGenLegalMoves(pcon, pste);
    CM rgcmCand[ccmCANDIDATES];
    int ccmCand = 0;
    for (CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        VMakeMove(pcon, pste, pcm);
        const HASHK hashk = HashkFull(pcon, pste + 1);
        VUnmakeMove(pcon, pste, pcm);
        if (!FBnHashSet(hashk) || !FRootMoveAsked(pcon, *pcm))  // searchmoves: only those
            continue;
        bool fSeen = false;
        for (int icm = 0; icm < game.ccm && !fSeen; icm++)
            fSeen = game.arghashkFull[icm] == hashk;
        if (!fSeen && ccmCand < ccmCANDIDATES)
            rgcmCand[ccmCand++] = *pcm;
    }
    if (ccmCand == 0)
        return 0;
    const int icmChosen = IRand() % ccmCand;
    VDumpBookPv(pcon, rgcmCand, ccmCand);
    char szMove[8];
    VCmToSz(&rgcmCand[icmChosen], szMove);
    if (fUci.load(std::memory_order_relaxed)) {
        // A UCI interface keeps the game: it sends the move back with the
        // next position, so the record does not take it here.
        VPrSendComment("book move %s", szMove);
        VPrSendMove(szMove, "");
        return 1;
    }
    if (!FAdvance(pcon, szMove))
        return 0;
    VAnnounceMove(pcon, szMove);
    return 1;
}

void VPrBk(CON* pcon) {
    STE* pste = &pcon->rgste[0];
    VGenLegalMoves(pcon, pste);
    for (CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        VMakeMove(pcon, pste, pcm);
        const HASHK hashk = HashkFull(pcon, pste + 1);
        VUnmakeMove(pcon, pste, pcm);
        if (FBnHashSet(hashk)) {
            char szSan[16];
            VSanOf(pcon, pste, pcm, szSan);
            VPrSendBookLine("%s", szSan);
        }
    }
}

void VPrSendBookLine(const char* szFmt, ...) {
    char szText[cchLINE];
    va_list args;
    va_start(args, szFmt);
    std::vsnprintf(szText, sizeof szText, szFmt, args);
    va_end(args);
    VSendToWinboard(" %s", szText);
}

void VPrSendBookEnd() { VSendToWinboard("%s", ""); }
