// prot_i.cpp: the protocol lines the engine writes to the interface: comments,
// results, hints, the draw offer, the banner and the feature lines.
#include "frontend/prot_i.h"

#include <cstdarg>
#include <cstdio>

#include "frontend/winboard.h"

void VPrSendComment(const char* szFmt, ...) {
    char szComment[256];
    va_list args;
    va_start(args, szFmt);
    std::vsnprintf(szComment, sizeof szComment, szFmt, args);
    va_end(args);
    VSendToWinboard("# %s", szComment);
}

void VPrSendResult(const char* szResult, const char* szReason) {
    if (szReason)
        VSendToWinboard("%s {%s}", szResult, szReason);
    else
        VSendToWinboard("%s", szResult);
}

void VPrSendHint(const char* szMove) { VSendToWinboard("Hint: %s", szMove); }

void VPrOfferDraw() { VSendToWinboard("offer draw"); }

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
    VSendToWinboard("feature done=1");
    return 1;
}
