// prot_i.cpp: the protocol lines the engine writes to the interface: comments,
// results, hints, the draw offer, moves, thinking lines, refusals, the banner
// and the feature lines. Each sender writes the form of the session's
// protocol: xboard, or UCI once the front end has set fUci.
#include "frontend/prot_i.h"

#include <cstdarg>
#include <cstdio>

#include "frontend/winboard.h"
#include "frontend/settings.h"
#include "position/position.h"

std::atomic<int> fUci{0};

namespace {

bool FUciSession() { return fUci.load(std::memory_order_relaxed) != 0; }

// A UCI score: centipawns, or the moves to a mate, negative when the side
// to move is mated (a mate at ply p scores valMATE - p for the mating side).
void VFormatUciScore(int val, char* sz, int cch) {
    if (val >= valMATEBAND)
        std::snprintf(sz, static_cast<std::size_t>(cch), "mate %d", (valMATE - val + 1) / 2);
    else if (val <= -valMATEBAND)
        std::snprintf(sz, static_cast<std::size_t>(cch), "mate %d", -((valMATE + val) / 2));
    else
        std::snprintf(sz, static_cast<std::size_t>(cch), "cp %d", val);
}

unsigned long long CnodePerSecond(unsigned long long cnode, unsigned tmElapsed) {
    return cnode * tmSECOND / (tmElapsed == 0 ? 1 : static_cast<unsigned long long>(tmElapsed));
}

}  // namespace

void VPrSendComment(const char* szFmt, ...) {
    char szComment[256];
    va_list args;
    va_start(args, szFmt);
    std::vsnprintf(szComment, sizeof szComment, szFmt, args);
    va_end(args);
    if (!FUciSession())
        VSendToWinboard("# %s", szComment);
    else if (szComment[0] != '\0')
        VSendToWinboard("info string %s", szComment);
}

void VPrSendResult(const char* szResult, const char* szReason) {
    if (FUciSession())
        return;
    if (szReason)
        VSendToWinboard("%s {%s}", szResult, szReason);
    else
        VSendToWinboard("%s", szResult);
}

void VPrSendHint(const char* szMove) {
    if (!FUciSession())
        VSendToWinboard("Hint: %s", szMove);
}

void VPrOfferDraw() {
    if (!FUciSession())
        VSendToWinboard("offer draw");
}

void VPrSendMove(const char* szMove, const char* szPonder) {
    if (!FUciSession())
        VSendToWinboard("%s %s", iProtover.load() > 1 ? "move" : "1. ...", szMove);
    else if (szMove[0] == '\0')
        VSendToWinboard("bestmove 0000");
    else if (szPonder != nullptr && szPonder[0] != '\0')
        VSendToWinboard("bestmove %s ponder %s", szMove, szPonder);
    else
        VSendToWinboard("bestmove %s", szMove);
}

void VPrSendPv(int ply, int val, int pvk, unsigned tmElapsed, unsigned long long cnode,
               const char* szPv, int ipvMulti) {
    if (!FUciSession()) {
        VSendToWinboard("%d %d %lu %llu %s", ply, val,
                        static_cast<unsigned long>(tmElapsed / tmCENTISECOND), cnode, szPv);
        if (pvk == pvkHIGH)
            VSendToWinboard("++");
        else if (pvk == pvkLOW)
            VSendToWinboard("--");
        return;
    }
    char szScore[32];
    VFormatUciScore(val, szScore, sizeof szScore);
    char szMulti[24] = "";
    if (ipvMulti > 0)
        std::snprintf(szMulti, sizeof szMulti, " multipv %d", ipvMulti);
    const char* szBound = pvk == pvkHIGH ? " lowerbound" : (pvk == pvkLOW ? " upperbound" : "");
    VSendToWinboard("info depth %d%s score %s%s nodes %llu time %u nps %llu%s%s", ply, szMulti,
                    szScore, szBound, cnode, tmElapsed, CnodePerSecond(cnode, tmElapsed),
                    szPv[0] != '\0' ? " pv " : "", szPv);
}

void VPrSendProgress(int ply, const char* szMove, int icmMove, unsigned tmElapsed,
                     unsigned long long cnode) {
    if (FUciSession())
        VSendToWinboard("info depth %d currmove %s currmovenumber %d nodes %llu nps %llu time %u",
                        ply, szMove, icmMove, cnode, CnodePerSecond(cnode, tmElapsed), tmElapsed);
}

void VPrSendTotals(int ply, unsigned tmElapsed, unsigned long long cnode) {
    if (FUciSession())
        VSendToWinboard("info depth %d nodes %llu nps %llu time %u", ply, cnode,
                        CnodePerSecond(cnode, tmElapsed), tmElapsed);
}

void VPrSendBookPv(const char* szText) {
    if (FUciSession())
        VSendToWinboard("info string book moves %s", szText);
    else
        VSendToWinboard("%d %d %d %d %s", 0, 0, 0, 0, szText);
}

void VPrIllegalMove(const char* szMove) {
    if (FUciSession())
        VSendToWinboard("info string illegal move %s", szMove);
    else
        VSendToWinboard("Illegal move: %s", szMove);
}

void VPrIllegalPosition() {
    if (FUciSession())
        VSendToWinboard("info string illegal position");
    else
        VSendToWinboard("tellusererror Illegal position");
}

char* VPrMyName(char* szBuf, int cchBuf) {
    if (cchBuf > 0)
        std::snprintf(szBuf, static_cast<std::size_t>(cchBuf), "%s", szENGINE_NAME);
    return szBuf;
}

// Written at start-up for someone who runs the program by hand.
static const char* const rgszBanner[] = {
    "",
    szENGINE_NAME,
    "Copyright (c) 2026 the Tolvex developers; MIT licence",
    "",
    "This program is supposed to be run from Winboard.  Please see the file",
    "\"readme.txt\" for details.  If you would like to run in command line mode,",
    "you will have an extremely limited and unpleasant feature set.",
    "",
    "Before you do anything, type \"protover 2\" and press the enter key.",
    "",
    "The computer is playing black.  You can make moves in the form \"e2e4\",",
    "\"e1g1\", \"e7e8q\", etc.  Don't make a mistake.  If you want the computer to",
    "play white, type \"go\".  If you want to turn off the analysis gibberish,",
    "type \"nopost\".  Type \"easy\" if you don't want it thinking on your time.",
    "\"new\" starts a new game.",
    "",
    "You'd better find a chess board unless you like to play blindfolded.",
    "",
};
static_assert(sizeof rgszBanner / sizeof rgszBanner[0] == 18);

void VPrBanner() {
    for (const char* sz : rgszBanner)
        VPrSendComment("%s", sz);
}

// The features we announce, in order, ended by an empty entry. The GUI's
// "accepted" and "rejected" replies are not acted on.
static const char* const rgszFeature[] = {
    "done=0", "ping=1", "setboard=1", "sigint=0", "sigterm=0", "colors=0", "name=1",
    "draw=1", "time=1", "reuse=1",    "analyze=1", "ics=1", "",
};

int FPrSendFeatures(int (*pfnAfterFirst)()) {
    VSendToWinboard("feature %s", rgszFeature[0]);
    if (!pfnAfterFirst())
        return 0;
    for (int i = 1; rgszFeature[i][0] != '\0'; i++)
        VSendToWinboard("feature %s", rgszFeature[i]);
    char szName[64];
    VSendToWinboard("feature myname=\"%s\"", VPrMyName(szName, sizeof szName));
    VSendXbFeatures();
    VSendToWinboard("feature done=1");
    return 1;
}
