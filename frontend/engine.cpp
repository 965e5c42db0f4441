// engine.cpp (frontend): engine start-up: the settings file, the command-line
// options, the chess machinery in its fixed order, and the two modes that end
// the program from here (book dump and search profile).
#include "frontend/engine.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "engine_thread/ethread.h"
#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "frontend/settings.h"
#include "frontend/winboard.h"
#include "position/position.h"
#include "search/level.h"
#include "search/search.h"

namespace {

constexpr int cchPROFILEFEN = 256;  // 255 characters

// The settings' defaults: table budgets in bytes.
constexpr int cbHASHDEFAULT = 10000000;
constexpr int cbPAWNHASHDEFAULT = 1000000;
constexpr int cbBOOKDEFAULT = 262144;
// The time control until the interface sets one: two seconds a move.
constexpr int tmMOVEDEFAULT = 2 * tmSECOND;

struct OPTIONS {
    char szBookFile[cchBOOKFILE];
    int fUseBook;
    int cbHash;
    int cbPawnHash;
    int cbBook;
    int fResign;
    int cthread;
    int elo;  // a level to play at, 0: full strength
    int iSeed;
    int dmode;
    int fLowPriority;
    char szProfileFen[cchPROFILEFEN];
    int tmProfile;
};

bool FOptionStart(const char* sz) { return sz[0] == '-' || sz[0] == '/'; }
bool FDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The value of an option: the rest of its argument when there is one, else
// the next argument. Returns null when it is missing.
const char* SzValue(const char* szRest, int argc, char** argv, int* piarg) {
    if (*szRest != '\0')
        return szRest;
    if (*piarg + 1 >= argc)
        return nullptr;
    return argv[++*piarg];
}

// A number option: its value must begin with a digit.
bool FNumber(const char* szRest, int argc, char** argv, int* piarg, int* pn) {
    const char* sz = SzValue(szRest, argc, argv, piarg);
    if (sz == nullptr || !FDigit(sz[0]))
        return false;
    *pn = static_cast<int>(LReadNumber(sz));
    return true;
}

// A text option: its value must not look like an option and must fit.
bool FText(const char* szRest, int argc, char** argv, int* piarg, char* szOut, int cchOut) {
    const char* sz = SzValue(szRest, argc, argv, piarg);
    if (sz == nullptr || (szRest[0] == '\0' && FOptionStart(sz)))
        return false;
    if (static_cast<int>(std::strlen(sz)) >= cchOut)
        return false;
    std::snprintf(szOut, cchOut, "%s", sz);
    return true;
}

bool FParseOptions(int argc, char** argv, OPTIONS* popt) {
    for (int iarg = 1; iarg < argc; iarg++) {
        const char* sz = argv[iarg];
        if (!FOptionStart(sz))
            return false;
        switch (sz[1]) {
        case 'b':
            if (sz[2] == 'f') {
                if (!FText(sz + 3, argc, argv, &iarg, popt->szBookFile, cchBOOKFILE))
                    return false;
            } else if (sz[2] == 's') {
                if (!FNumber(sz + 3, argc, argv, &iarg, &popt->cbBook))
                    return false;
            } else if (!FNumber(sz + 2, argc, argv, &iarg, &popt->fUseBook)) {
                return false;
            }
            break;
        case 'c':
            if (!FNumber(sz + 2, argc, argv, &iarg, &popt->cthread))
                return false;
            break;
        case 'd':
            if (sz[2] == 'f')
                popt->dmode = dmodeFULL;
            else if (sz[2] == 'c')
                popt->dmode = dmodeCOMPACT;
            else
                return false;
            break;
        case 'h':
            if (sz[2] == 'p') {
                if (!FNumber(sz + 3, argc, argv, &iarg, &popt->cbPawnHash))
                    return false;
            } else if (sz[2] == 't') {
                if (!FNumber(sz + 3, argc, argv, &iarg, &popt->cbHash))
                    return false;
            } else {
                return false;
            }
            break;
        case 'e':
            if (!FNumber(sz + 2, argc, argv, &iarg, &popt->elo))
                return false;
            break;
        case 'p':
            popt->fLowPriority = 1;
            break;
        case 'r':
            if (!FNumber(sz + 2, argc, argv, &iarg, &popt->fResign))
                return false;
            break;
        case 's':
            if (!FNumber(sz + 2, argc, argv, &iarg, &popt->iSeed))
                return false;
            break;
        case 't': {
            if (!FText(sz + 2, argc, argv, &iarg, popt->szProfileFen, cchPROFILEFEN))
                return false;
            if (iarg + 1 >= argc || !FDigit(argv[iarg + 1][0]))
                return false;
            popt->tmProfile = static_cast<int>(LReadSecondsMs(argv[++iarg]));  // "2.5" too
            break;
        }
        default:  // '?' and anything else
            return false;
        }
    }
    return true;
}

bool fStarted = false;
bool fBookLoaded = false;

// The settings file's values, the defaults where it has none.
void VReadSettings(OPTIONS* popt) {
    VGetProfileSz("BookFile", "tolvex.opn", popt->szBookFile, sizeof popt->szBookFile);
    popt->fUseBook = IGetProfileInt("UseBook", 1);
    popt->cbHash = IGetProfileInt("MaxHash", cbHASHDEFAULT);
    popt->cbPawnHash = IGetProfileInt("MaxPawnHash", cbPAWNHASHDEFAULT);
    popt->cbBook = IGetProfileInt("MaxBook", cbBOOKDEFAULT);
    popt->fResign = IGetProfileInt("Resign", 1);
    popt->cthread = IGetProfileInt("Threads", 1);
    popt->elo = IGetProfileInt("Elo", 0);
    popt->iSeed = IGetProfileInt("Seed", 0);
}

// A level below 0 is none, one out of the range the nearest; a seed below 0
// is 0 (a drawn one).
void VHoldLevel(OPTIONS* popt) {
    if (popt->elo > 0)
        popt->elo = popt->elo < eloLEVELMIN ? eloLEVELMIN : (popt->elo > eloLEVELMAX ? eloLEVELMAX : popt->elo);
    popt->elo = popt->elo < 0 ? 0 : popt->elo;
    popt->iSeed = popt->iSeed < 0 ? 0 : popt->iSeed;
}

// The values the interface set before start-up, over the settings file's
// and the command line's.
void VTakeSetValues(OPTIONS* popt) {
    if (FSettingSet(isetHASH))
        popt->cbHash = ISetting(isetHASH) * cbMEGABYTE;
    if (FSettingSet(isetRESIGN))
        popt->fResign = ISetting(isetRESIGN);
    if (FSettingSet(isetBOOK))
        popt->fUseBook = ISetting(isetBOOK);
    if (FSettingSet(isetBOOKFILE))
        std::snprintf(popt->szBookFile, sizeof popt->szBookFile, "%s", SzSetting(isetBOOKFILE));
    if (FSettingSet(isetTHREADS))
        popt->cthread = ISetting(isetTHREADS);
}

// Start-up's values as the settings show them: the table in megabytes (held
// to the range of the Hash option), the flags as 0 or 1.
void VGiveStartValues(const OPTIONS& opt) {
    long long cMb = (static_cast<long long>(opt.cbHash) + cbMEGABYTE / 2) / cbMEGABYTE;
    cMb = cMb < 1 ? 1 : (cMb > cMbHASHMAX ? cMbHASHMAX : cMb);
    VSetStartValue(isetHASH, static_cast<int>(cMb));
    VSetStartValue(isetRESIGN, opt.fResign != 0);
    VSetStartValue(isetBOOK, opt.fUseBook != 0);
    VSetStartText(isetBOOKFILE, opt.szBookFile);
    VSetStartValue(isetTHREADS, opt.cthread < 1 ? 1 : (opt.cthread > cthreadMAX ? cthreadMAX : opt.cthread));
    VSetStartValue(isetLIMIT, opt.elo > 0);
    VSetStartValue(isetELO, opt.elo > 0 ? opt.elo : eloLEVELDEFAULT);
    VSetStartValue(isetSEED, opt.iSeed);
}

// "Profile for 10 sec", or with the fraction that was given: "0.5 sec".
void VProfileComment(int tmProfile) {
    if (tmProfile % tmSECOND == 0) {
        VPrSendComment("Profile for %ld sec", static_cast<long>(tmProfile / tmSECOND));
        return;
    }
    char szFraction[12];
    std::snprintf(szFraction, sizeof szFraction, "%03d", static_cast<int>(tmProfile % tmSECOND));
    for (int ich = 2; szFraction[ich] == '0'; ich--)
        szFraction[ich] = '\0';
    VPrSendComment("Profile for %d.%s sec", static_cast<int>(tmProfile / tmSECOND), szFraction);
}

}  // namespace

void VUsage(int argc, char** argv) {
    VPrSendComment("Usage: %s [flags]", argc > 0 ? argv[0] : "tolvex");
    static const char* const rgszLine[] = {
        "  -?        | Usage",
        "  -b<B>     | Override INI file \"UseBook\" with B",
        "  -bf<F>    | Override INI file \"BookFile\" with F",
        "  -bs<N>    | Override INI file \"MaxBook\" with N",
        "  -c<N>     | Override INI file \"Threads\" with N",
        "  -dc       | Dump book in compact format (then exit)",
        "  -e<N>     | Override INI file \"Elo\" with N",
        "  -df       | Dump book in fuller format (then exit)",
        "  -hp<N>    | Override INI file \"MaxPawnHash\" with N",
        "  -ht<N>    | Override INI file \"MaxHash\" with N",
        "  -p        | Tell the engine to reduce its system priority.",
        "  -r<B>     | Override INI file \"Resign\" with B",
        "  -s<N>     | Override INI file \"Seed\" with N",
        "  -t<F> <N> | Profile FEN F for N seconds",
    };
    for (const char* sz : rgszLine)
        VPrSendComment("%s", sz);
}

void VGetStartValues() {
    if (fStarted)
        return;
    static OPTIONS opt;  // the main thread's, before start-up
    VReadSettings(&opt);
    VHoldLevel(&opt);
    VGiveStartValues(opt);
}

int FBookLoaded() { return fBookLoaded ? 1 : 0; }

CON* PconInitEngine(int argc, char** argv) {
    CON* pcon = &conMain;
    static OPTIONS opt;
    VReadSettings(&opt);
    opt.szProfileFen[0] = '\0';
    opt.fLowPriority = 0;
    opt.dmode = dmodeNONE;
    if (argc >= 2 && !FParseOptions(argc, argv, &opt)) {
        VUsage(argc, argv);
        return nullptr;
    }
    VTakeSetValues(&opt);
    VHoldLevel(&opt);
    pcon->fUseBook = opt.fUseBook;
    pcon->fResign = opt.fResign;
    pcon->fLowPriority = opt.fLowPriority;
    // The interface's own level settings, made before start-up, follow as
    // engine lines once the engine runs.
    VSetStrength(opt.elo > 0, opt.elo > 0 ? opt.elo : eloLEVELDEFAULT);
    VSetLevelSeed(static_cast<std::uint32_t>(opt.iSeed));
    if (opt.dmode == dmodeNONE)
        VPrSendComment("UseBook: %s", pcon->fUseBook == 0 ? "No" : "Yes");

    VInitAttackData();
    VInitHashk();
    if (pcon->fUseBook && !FGenBook(pcon, opt.szBookFile, opt.cbBook, opt.dmode))
        return nullptr;
    // Room for a book named, or switched on, while the engine runs.
    VReserveBook(opt.szBookFile, opt.cbBook);
    if (!FInitHashe(pcon, opt.cbHash) || !FInitHashp(pcon, opt.cbPawnHash))
        return nullptr;
    opt.cthread = CthreadSetThreads(opt.cthread);
    fStarted = true;
    fBookLoaded = pcon->fUseBook != 0;
    VGiveStartValues(opt);
    VReseed();
    pcon->smode = smodeIdle;
    FInitCon(pcon, szSTARTFEN);
    VPrSetPost(pcon, 0);
    VPrSetPonder(pcon, 1);
    VSetTimeControl(pcon, 1, tmMOVEDEFAULT, 0);
    if (opt.szProfileFen[0] == '\0')
        return pcon;

    // Profile mode: search the position on this thread, then end.
    if (!FPrSetboard(pcon, opt.szProfileFen)) {
        VPrSendComment("Can't initialize profile FEN.");
        VExitProcess(1);
    }
    VPrSetTimeControl(pcon, 1, opt.tmProfile, 0);
    VPrSetPost(pcon, 0);
    VPrSetPonder(pcon, 0);
    VProfileComment(opt.tmProfile);
    VPrThink(pcon, opt.tmProfile, 0);
    VExitProcess(1);
}
