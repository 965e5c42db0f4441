// xboption.cpp: the settings that xboard's Engine Settings dialog shows. The
// table below names each setting as the dialog shows it, its kind of
// control, and the engine line's word for it; the feature lines offer them
// and "option NAME=VALUE" sets them. The engine thread decides when a
// setting takes effect (at once, or when a search has ended).
#include "frontend/xboption.h"

#include <cstdio>
#include <cstring>

#include "engine_thread/ethread.h"
#include "frontend/engine.h"
#include "position/position.h"

namespace {

constexpr int cchMESSAGE = 96;    // an error's type

// Kinds of control in xboard's dialog.
enum : int { xokCHECK, xokFILE, xokBUTTON, xokSPIN };

// The values as the interface last set them; start-up's until then.
bool fValuesKnown;
int fResignSet;
int fUseBookSet;
char szBookFileSet[cchBOOKFILE];
int cpvlSet = 1;

// A setting: its name in the dialog, its kind, the engine line's word for
// it, and where its value is kept (a check's or a spin's in pf, a file's in
// sz); a spin's range.
struct XBOPTION {
    const char* szName;
    int xok;
    const char* szSetting;
    int* pf;
    char* sz;
    int iMin;
    int iMax;
};

// MultiPV: the lines an analysis shows (a game's own moves are searched
// with one).
const XBOPTION rgxbopt[] = {
    {"Resign", xokCHECK, "resign", &fResignSet, nullptr, 0, 1},
    {"Use book", xokCHECK, "usebook", &fUseBookSet, nullptr, 0, 1},
    {"Book file", xokFILE, "bookfile", nullptr, szBookFileSet, 0, 0},
    {"Clear Hash", xokBUTTON, "clearhash", nullptr, nullptr, 0, 0},
    {"MultiPV", xokSPIN, "multipv", &cpvlSet, nullptr, 1, cpvlMAX},
    {nullptr, 0, nullptr, nullptr, nullptr, 0, 0},
};

void VKnowValues() {
    if (fValuesKnown)
        return;
    STARTSETTINGS ss;
    VGetStartSettings(&ss);
    fResignSet = ss.fResign != 0;
    fUseBookSet = ss.fUseBook != 0;
    std::snprintf(szBookFileSet, sizeof szBookFileSet, "%s", ss.szBookFile);
    fValuesKnown = true;
}

// Spaces and tabs, as between the words of any xboard line.
bool FBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The text after the command word of the line.
const char* PchAfterCommand(const char* szLine) {
    const char* pch = szLine;
    while (FBlank(*pch))
        pch++;
    while (*pch != '\0' && !FBlank(*pch))
        pch++;
    while (FBlank(*pch))
        pch++;
    return pch;
}

// Copies pchFirst .. pchLim - 1 without the blanks at either end into sz;
// false when it does not fit.
bool FCopyTrimmed(const char* pchFirst, const char* pchLim, char* sz, int cch) {
    while (pchFirst < pchLim && FBlank(*pchFirst))
        pchFirst++;
    while (pchLim > pchFirst && FBlank(pchLim[-1]))
        pchLim--;
    if (pchLim - pchFirst >= cch)
        return false;
    std::memcpy(sz, pchFirst, static_cast<std::size_t>(pchLim - pchFirst));
    sz[pchLim - pchFirst] = '\0';
    return true;
}

void VBadValue(const XBOPTION& xbopt, const char* szLine) {
    char szMessage[cchMESSAGE];
    std::snprintf(szMessage, sizeof szMessage, "bad '%s' value", xbopt.szName);
    VErrorWb(szMessage, szLine);
}

}  // namespace

void VInitXbOptions() {
    fValuesKnown = false;
    cpvlSet = 1;
}

void VSendOptionFeatures() {
    VKnowValues();
    VSendToWinboard("feature memory=1");
    for (const XBOPTION* pxbopt = rgxbopt; pxbopt->szName != nullptr; pxbopt++) {
        if (pxbopt->xok == xokCHECK)
            VSendToWinboard("feature option=\"%s -check %d\"", pxbopt->szName, *pxbopt->pf);
        else if (pxbopt->xok == xokFILE)
            VSendToWinboard("feature option=\"%s -file %s\"", pxbopt->szName, pxbopt->sz);
        else if (pxbopt->xok == xokSPIN)
            VSendToWinboard("feature option=\"%s -spin %d %d %d\"", pxbopt->szName, *pxbopt->pf,
                            pxbopt->iMin, pxbopt->iMax);
        else
            VSendToWinboard("feature option=\"%s -button\"", pxbopt->szName);
    }
}

int VXbOption(const char* szLine) {
    VKnowValues();
    const char* pchName = PchAfterCommand(szLine);
    const char* pchEqual = std::strchr(pchName, '=');
    const char* pchNameLim = pchEqual != nullptr ? pchEqual : pchName + std::strlen(pchName);
    char szName[cchLINE];
    FCopyTrimmed(pchName, pchNameLim, szName, sizeof szName);
    const XBOPTION* pxbopt = rgxbopt;
    while (pxbopt->szName != nullptr && std::strcmp(pxbopt->szName, szName) != 0)
        pxbopt++;
    if (pxbopt->szName == nullptr) {
        VErrorWb("unknown option", szLine);
        return 0;
    }
    if (pxbopt->xok == xokBUTTON) {
        if (pchEqual != nullptr) {
            VBadValue(*pxbopt, szLine);
            return 0;
        }
        VSendToEngine("option %s", pxbopt->szSetting);
        return 0;
    }
    char szValue[cchBOOKFILE];
    if (pchEqual == nullptr ||
        !FCopyTrimmed(pchEqual + 1, pchEqual + std::strlen(pchEqual), szValue, sizeof szValue) ||
        szValue[0] == '\0') {
        VBadValue(*pxbopt, szLine);
        return 0;
    }
    if (pxbopt->xok == xokCHECK) {
        if (std::strcmp(szValue, "0") != 0 && std::strcmp(szValue, "1") != 0) {
            VBadValue(*pxbopt, szLine);
            return 0;
        }
        *pxbopt->pf = szValue[0] - '0';
    } else if (pxbopt->xok == xokSPIN) {
        const long l = LReadNumber(szValue);
        if (szValue[std::strspn(szValue, "0123456789")] != '\0' || l < pxbopt->iMin || l > pxbopt->iMax) {
            VBadValue(*pxbopt, szLine);
            return 0;
        }
        *pxbopt->pf = static_cast<int>(l);
    } else {
        std::snprintf(pxbopt->sz, cchBOOKFILE, "%s", szValue);
    }
    VSendToEngine("option %s %s", pxbopt->szSetting, szValue);
    return pxbopt->xok == xokSPIN;
}

void VXbMemory(const char* szLine, const char* szMb) {
    const long cMb = LReadNumber(szMb);
    if (szMb[0] < '0' || szMb[0] > '9' || cMb < 1) {
        VErrorWb("bad 'memory' value", szLine);
        return;
    }
    VSendToEngine("option memory %ld", cMb);
}
