// book.cpp: the opening book: compiling the text book of SAN lines into a set
// of position keys, the book store, choosing and listing book moves, and the
// normalised dump of the book text.
#include "book/book.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "search/search.h"

namespace {

// ---------------------------------------------------------------------------
// The book store: one open-addressing table of full position keys, filled at
// start-up and only read afterwards. Key 0 marks an empty slot. The table is
// never filled beyond three quarters, so a probe always ends at an empty slot;
// the probes are bounded by the table size all the same.

using BN = HASHK;

BN* rgbn = nullptr;           // the slots; null when no book was compiled
std::int32_t cbn = 0;         // number of slots
std::int32_t cbnUsed = 0;     // positions stored
std::int32_t cbnLimit = 0;    // fill limit: floor(3 * cbn / 4)

std::int32_t IbnHome(HASHK hashk) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hashk) %
                                     static_cast<std::uint32_t>(cbn));
}

// Sizes and clears the store for a budget of cbMax bytes. A second call (the
// tests compile many books in one process) gives up the earlier table first.
// Returns 0 when the memory cannot be had; *pcbAsked gets the size asked for.
int FAllocStore(std::int32_t cbMax, std::int32_t* pcbAsked) {
    if (rgbn != nullptr)
        VFreeZeroed(rgbn, static_cast<std::size_t>(cbn) * sizeof(BN));
    rgbn = nullptr;
    cbn = cbMax / static_cast<std::int32_t>(sizeof(BN));
    if (cbn < 1)
        cbn = 1;
    cbnLimit = static_cast<std::int32_t>((3 * static_cast<std::int64_t>(cbn)) / 4);
    cbnUsed = 0;
    *pcbAsked = static_cast<std::int32_t>(static_cast<std::int64_t>(cbn) * sizeof(BN));
    // The system's zero pages are empty slots already.
    rgbn = static_cast<BN*>(PvAllocZeroed(static_cast<std::size_t>(cbn) * sizeof(BN)));
    return rgbn != nullptr;
}

// Adds a key. Returns 0 when the store has now reached its fill limit.
int FInsertStore(HASHK hashk) {
    if (hashk == 0)
        return 1;  // would read as an empty slot; such a position is not kept
    std::int32_t ibn = IbnHome(hashk);
    for (std::int32_t cprobe = 0; cprobe < cbn; cprobe++) {
        if (rgbn[ibn] == hashk)
            return 1;
        if (rgbn[ibn] == 0) {
            rgbn[ibn] = hashk;
            cbnUsed++;
            return cbnUsed < cbnLimit;
        }
        ibn = ibn + 1 == cbn ? 0 : ibn + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The compiler.

constexpr char szSTARTFEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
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

enum : int { dmodeNONE = 0, dmodeFULL = 1, dmodeCOMPACT = 2 };

// What carries over from one book line to the next.
struct LINESTATE {
    CM rgcm[cplyBOOKLINE];     // the move at each ply of the last book line
    bool rgfQ[cplyBOOKLINE];   // its questionable marks
    int cply;                  // plies the last book line reached
};

// One output line of the dump, assembled while the book line is handled.
struct DUMPLINE {
    char sz[cchDUMPLINE + 1];  // and a newline
    int cch;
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
        VDumpAppend(pdl, "%d. ", ply / 2 + 1);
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

// The move of the root's legal list whose SAN text is exactly szToken, or
// null. Only the moves whose kind of piece and destination fit the token have
// their SAN written: any real SAN text names its destination in the two
// characters before an optional "=X" and a check mark, and its piece by its
// first character, so the answer is the same as comparing the token with the
// SAN of every legal move, in list order.
const CM* PcmMatchSan(CON* pcon, STE* pste, const char* szToken) {
    int cch = static_cast<int>(std::strlen(szToken));
    if (cch < 2)
        return nullptr;
    const bool fCastle = szToken[0] == 'O';
    int pc = pcPAWN;
    switch (szToken[0]) {
    case 'N': pc = pcKNIGHT; break;
    case 'B': pc = pcBISHOP; break;
    case 'R': pc = pcROOK; break;
    case 'Q': pc = pcQUEEN; break;
    case 'K': pc = pcKING; break;
    default:
        if (!fCastle && (szToken[0] < 'a' || szToken[0] > 'h'))
            return nullptr;
        break;
    }
    int isqTo = isqNIL;
    if (!fCastle) {
        int cchBody = cch;
        if (szToken[cchBody - 1] == '+' || szToken[cchBody - 1] == '#')
            cchBody--;
        if (cchBody >= 2 && szToken[cchBody - 2] == '=')
            cchBody -= 2;
        if (cchBody < 2)
            return nullptr;
        const char chFile = szToken[cchBody - 2];
        const char chRank = szToken[cchBody - 1];
        if (chFile < 'a' || chFile > 'h' || chRank < '1' || chRank > '8')
            return nullptr;
        isqTo = IsqFileRank(chFile - 'a', chRank - '1');
    }
    char szSan[16];
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        if (fCastle) {
            if ((pcm->cmf & cmfCASTLE) == 0)
                continue;
        } else if ((pcm->cmf & cmfCASTLE) != 0 || pcm->isqTo != isqTo ||
                   pcon->rgsq[pcm->isqFrom].ppi->pc != pc) {
            continue;
        }
        VSanOf(pcon, pste, pcm, szSan);
        if (std::strcmp(szSan, szToken) == 0)
            return pcm;
    }
    return nullptr;
}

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

bool FCommentLine(const char* sz) {
    return sz[0] == '\0' || sz[0] == '/' || sz[0] == '#' || sz[0] == '*' || sz[0] == ';';
}

// Handles one book line: replays the start of the previous line, plays and
// stores the line's moves, and in a dump mode prints the line. Returns null,
// or the message of the book error that rejects the line.
const char* SzBookLine(CON* pcon, char* szLine, LINESTATE* pls, int dmode, char* szMsg,
                       int cchMsg) {
    char* rgszTok[ctokBOOKLINE];
    const int ctok = CtokSplit(szLine, rgszTok);
    int itok = 0;

    // Start ply: a leading move number, and "..." after a white one.
    int plyStart = 0;
    if (ctok > 0 && rgszTok[0][0] >= '0' && rgszTok[0][0] <= '9') {
        const char* pch = rgszTok[0];
        long nMove = 0;
        for (; *pch >= '0' && *pch <= '9'; pch++) {
            if (nMove < 100000)
                nMove = nMove * 10 + (*pch - '0');
        }
        if (nMove == 0)
            return "Move number 0 in opening line";
        plyStart = static_cast<int>(2 * nMove - 2);
        if (pch[0] == '.' && pch[1] == '.')
            plyStart++;
        itok = 1;
    }
    if ((plyStart & 1) == 0 && itok < ctok && std::strcmp(rgszTok[itok], "...") == 0) {
        plyStart++;
        itok++;
    }
    if (plyStart > pls->cply)
        return "Discontiguous opening line";

    DUMPLINE dl;
    dl.cch = 0;
    dl.sz[0] = '\0';

    // Replay the moves this line shares with the previous one.
    if (!FInitCon(pcon, szSTARTFEN))
        return "Can't set up the starting position";
    STE* pste = &pcon->rgste[0];
    for (int ply = 0; ply < plyStart; ply++) {
        char szMove[8];
        if (dmode == dmodeFULL) {
            char szSan[16];
            VGenLegalMoves(pcon, pste);
            VSanOf(pcon, pste, &pls->rgcm[ply], szSan);
            VDumpMove(&dl, ply, szSan, pls->rgfQ[ply]);
        } else if (dmode == dmodeCOMPACT) {
            VDumpAppend(&dl, "  ");
        }
        VCmToSz(&pls->rgcm[ply], szMove);
        if (!FAdvance(pcon, szMove))
            return "Can't replay opening line";
    }

    // The line's own moves.
    const int cplyPrev = pls->cply;
    bool fSameAsPrev = true;
    int ply = plyStart;
    const char* szTrailer = nullptr;
    for (; itok < ctok; itok++) {
        char* szTok = rgszTok[itok];
        if (szTok[0] == '(') {
            szTrailer = szTok;
            break;
        }
        if (FMoveNumberToken(szTok))
            continue;
        bool fQuestionable;
        if (char* pchMark = std::strchr(szTok, '?')) {
            *pchMark = '\0';
            fQuestionable = true;
        } else {
            fQuestionable = ply >= 2 && pls->rgfQ[ply - 2];
        }
        if (ply >= cplyBOOKLINE)
            return "Opening line too long";
        VGenLegalMoves(pcon, pste);
        const CM* pcm = PcmMatchSan(pcon, pste, szTok);
        if (pcm == nullptr) {
            std::snprintf(szMsg, static_cast<std::size_t>(cchMsg),
                          "Illegal move for %s, token %d on line",
                          pste->co == coWHITE ? "white" : "black", itok + 1);
            return szMsg;
        }
        const CM cm = *pcm;
        if (dmode == dmodeFULL) {
            VDumpMove(&dl, ply, szTok, fQuestionable);
        } else if (dmode == dmodeCOMPACT) {
            const CM& cmPrev = pls->rgcm[ply];
            if (fSameAsPrev && ply < cplyPrev && cmPrev.isqFrom == cm.isqFrom &&
                cmPrev.isqTo == cm.isqTo &&
                (cmPrev.cmf & cmfPROMOTE) == (cm.cmf & cmfPROMOTE)) {
                VDumpAppend(&dl, "  ");
            } else {
                if (fSameAsPrev && (ply & 1) != 0)
                    VDumpAppend(&dl, "%d. ... ", ply / 2 + 1);
                fSameAsPrev = false;
                VDumpMove(&dl, ply, szTok, fQuestionable);
            }
        }
        char szMove[8];
        VCmToSz(&cm, szMove);
        if (!FAdvance(pcon, szMove))
            return "Can't play opening line";
        if (!fQuestionable && !FInsertStore(pcon->game.arghashkFull[pcon->game.ccm]))
            return "Book memory full";
        pls->rgcm[ply] = cm;
        pls->rgfQ[ply] = fQuestionable;
        ply++;
    }
    pls->cply = ply;

    if (dmode != dmodeNONE) {
        if (szTrailer != nullptr) {
            while (dl.cch < cchTRAILER)
                VDumpAppend(&dl, " ");
            VDumpAppend(&dl, "%s", szTrailer);
        }
        VDumpWrite(&dl);
    }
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

int FGenBook(CON* pcon, const char* szFile, std::int32_t cbMax, int dmode) {
    std::int32_t cbAsked = 0;
    if (!FAllocStore(cbMax, &cbAsked)) {
        VPrSendComment("Can't allocate book memory: %d bytes", static_cast<int>(cbAsked));
        return 0;
    }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> pfile(std::fopen(szFile, "r"), &std::fclose);
    if (!pfile) {
        VPrSendComment("Can't open book: \"%s\"", szFile);
        return 0;
    }
    static LINESTATE ls;  // 4 KB: kept off the stack
    ls.cply = 0;
    char szLine[cchBOOKLINE];
    char szMsg[96];
    int iLine = 0;
    while (std::fgets(szLine, sizeof szLine, pfile.get()) != nullptr) {
        iLine++;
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
    if (dmode != dmodeNONE)
        return 0;
    VPrSendComment("%d book positions", static_cast<int>(cbnUsed));
    return 1;
}

bool FBnHashSet(HASHK hashk) {
    if (rgbn == nullptr)
        return false;
    std::int32_t ibn = IbnHome(hashk);
    for (std::int32_t cprobe = 0; cprobe < cbn && rgbn[ibn] != 0; cprobe++) {
        if (rgbn[ibn] == hashk)
            return true;
        ibn = ibn + 1 == cbn ? 0 : ibn + 1;
    }
    return false;
}

int FBookMove(CON* pcon) {
    GAME& game = pcon->game;
    if (pcon->smode != smodeThink || !pcon->fUseBook || game.ccm >= 40)
        return 0;
    STE* pste = &pcon->rgste[0];
    VGenLegalMoves(pcon, pste);
    CM rgcmCand[256];  // no position has more than 218 legal moves
    int ccmCand = 0;
    for (CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        VMakeMove(pcon, pste, pcm);
        const HASHK hashk = HashkFull(pcon, pste + 1);
        VUnmakeMove(pcon, pste, pcm);
        if (!FBnHashSet(hashk))
            continue;
        bool fSeen = false;
        for (int icm = 0; icm < game.ccm && !fSeen; icm++)
            fSeen = game.arghashkFull[icm] == hashk;
        if (!fSeen && ccmCand < static_cast<int>(sizeof rgcmCand / sizeof rgcmCand[0]))
            rgcmCand[ccmCand++] = *pcm;
    }
    if (ccmCand == 0)
        return 0;
    const int icmChosen = IRand() % ccmCand;
    VDumpBookPv(pcon, rgcmCand, ccmCand);
    char szMove[8];
    VCmToSz(&rgcmCand[icmChosen], szMove);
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
    if (szFmt[0] == '\0') {
        VSendToWinboard("%s", "");
        return;
    }
    char szText[cchLINE];
    va_list args;
    va_start(args, szFmt);
    std::vsnprintf(szText, sizeof szText, szFmt, args);
    va_end(args);
    VSendToWinboard(" %s", szText);
}
