// settings.cpp: the engine's settings, one row each. A row names the setting
// for each protocol (UCI's option, xboard's dialog, xboard's own command),
// gives its kind and range, the engine line's word for it and what a change
// does to an analysis under xboard. From the rows come both protocols' lists
// of settings, their setters (one check of a value per kind and protocol)
// and the values posted when the engine thread starts. Each setting's value
// is kept beside the table: start-up's until the interface sets one.
#include "frontend/settings.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine_thread/ethread.h"
#include "frontend/engine.h"
#include "frontend/uci.h"
#include "frontend/winboard.h"
#include "position/position.h"
#include "search/search.h"
#include "search/level.h"

namespace {

constexpr int tmOVERHEADMAX = 5 * tmSECOND;  // the most Move Overhead takes
constexpr int cchMESSAGE = 96;               // an error's type
constexpr int iSEEDMAX = 2147483647;         // the largest seed a spin takes

// Kinds of setting: how a value is written, read and checked. A button has
// no value; a file's value is a file name, a string's any text.
enum : int { skCHECK, skSPIN, skBUTTON, skFILE, skSTRING };

struct SETTING;
using PFNACCEPT = bool (*)(const SETTING& set, int i);

struct SETTING {
    const char* szUci;        // UCI's name for it, or null
    const char* szXboard;     // its name in xboard's dialog, or null
    const char* szXbCommand;  // xboard's own command for it ("memory N"), or null
    const char* szXbFeature;  // the feature that offers that command
    int sk;                   // its kind
    int iMin;                 // a spin's range
    int iMax;
    const char* szUnit;       // what a UCI spin counts, for its refusal
    int iDefault;             // a check's or spin's value until start-up or the interface sets one
    const char* szWord;       // the engine line's word for it; null: the front end keeps it
    bool fRestarts;           // a change shows in an analysis at once: xboard's starts again
    PFNACCEPT pfnAccept;      // a further check of a value (it says why it refuses), or null
};

bool FBookMayGoOn(const SETTING& set, int f);

// The rows start-up decides the values of come first (settings.h); each list
// of a protocol keeps the table's order. When a change takes effect, at once
// or once a running search has ended, the engine decides by the word (its
// table of settings, engine_thread/prot_e.cpp). MultiPV: the lines an analysis shows
// (a game's own moves are searched with one). Ponder: kept only, as the
// interface drives pondering. Move Overhead: milliseconds kept back from the
// clock and the time per move. UCI_LimitStrength, UCI_Elo: play at a level
// (search/level.h), named alike under xboard; Seed: of a level's choices.
constexpr SETTING rgset[] = {
    // UCI            xboard       command   feature   kind      min max         unit         default
    //   word            restarts accept
    {"Hash",          nullptr,     "memory", "memory", skSPIN,   1, cMbHASHMAX,  "megabytes", 0,
     "hash",          false, nullptr},
    {nullptr,         "Resign",    nullptr,  nullptr,  skCHECK,  0, 1,           nullptr,     1,
     "resign",        false, nullptr},
    {"OwnBook",       "Use book",  nullptr,  nullptr,  skCHECK,  0, 1,           nullptr,     1,
     "book",          false, FBookMayGoOn},
    {nullptr,         "Book file", nullptr,  nullptr,  skFILE,   0, 0,           nullptr,     0,
     "bookfile",      false, nullptr},
    {"Threads",       nullptr,     "cores",  "smp",    skSPIN,   1, cthreadMAX,  "a number",  1,
     "threads",       false, nullptr},
    {"UCI_LimitStrength", "UCI_LimitStrength", nullptr, nullptr, skCHECK, 0, 1, nullptr,    0,
     "limitstrength", false, nullptr},
    {"UCI_Elo",       "UCI_Elo",   nullptr,  nullptr,  skSPIN,   eloLEVELMIN, eloLEVELMAX, "a number", eloLEVELDEFAULT,
     "elo",           false, nullptr},
    {"Seed",          "Seed",      nullptr,  nullptr,  skSPIN,   0, iSEEDMAX,    "a number",  0,
     "seed",          false, nullptr},
    {"Ponder",        nullptr,     nullptr,  nullptr,  skCHECK,  0, 1,           nullptr,     0,
     nullptr,         false, nullptr},
    {"Clear Hash",    "Clear Hash", nullptr, nullptr,  skBUTTON, 0, 0,           nullptr,     0,
     "clearhash",     false, nullptr},
    {"MultiPV",       "MultiPV",   nullptr,  nullptr,  skSPIN,   1, cpvlMAX,     "a number",  1,
     "multipv",       true,  nullptr},
    {"UCI_AnalyseMode", nullptr,   nullptr,  nullptr,  skCHECK,  0, 1,           nullptr,     0,
     "analysemode",   false, nullptr},
    {"Move Overhead", nullptr,     nullptr,  nullptr,  skSPIN,   0, tmOVERHEADMAX, "a number", 0,
     "moveoverhead",  false, nullptr},
};
constexpr int cset = sizeof rgset / sizeof rgset[0];
static_assert(cset >= csetSTART);

// A setting's value: set by the interface, or start-up's (or the row's
// default) until then; a text in sz, any other in i.
struct SETVALUE {
    bool fSet;
    int i;
    char sz[cchBOOKFILE];
};

// Every value as at process start: the rows' defaults, none set.
constexpr std::array<SETVALUE, cset> RgsetvalDefault() {
    std::array<SETVALUE, cset> rgsetval0{};
    for (int iset = 0; iset < cset; iset++)
        rgsetval0[iset].i = rgset[iset].iDefault;
    return rgsetval0;
}

std::array<SETVALUE, cset> rgsetval = RgsetvalDefault();
bool fStartKnown;  // start-up's values have been asked for

// The values in use: start-up's are asked for once, before they are first
// shown (start-up gives them itself when it runs).
void VKnowValues() {
    if (fStartKnown)
        return;
    fStartKnown = true;
    VGetStartValues();
}

// Under UCI a book can be switched on only when start-up compiled one: OwnBook
// false before the engine starts saves compiling it.
bool FBookMayGoOn(const SETTING& set, int f) {
    if (!f || !fUci.load(std::memory_order_relaxed) || !fEngineStarted || FBookLoaded())
        return true;
    VPrSendComment("setoption: %s: no book was loaded at start-up; it stays off", set.szUci);
    return false;
}

// The engine line of a value: "option WORD", "option WORD N", "option WORD TEXT".
void VPostValue(int iset) {
    const SETTING& set = rgset[iset];
    const SETVALUE& val = rgsetval[iset];
    if (set.sk == skBUTTON)
        VSendToEngine("option %s", set.szWord);
    else if (set.sk == skFILE || set.sk == skSTRING)
        VSendToEngine("option %s %s", set.szWord, val.sz);
    else
        VSendToEngine("option %s %d", set.szWord, val.i);
}

// A good value, kept and sent on: at once when the engine runs, else when it
// starts (a button is sent only to an engine that runs: before it, there is
// nothing to press it on).
void VSetValue(int iset, int i, const char* sz) {
    const SETTING& set = rgset[iset];
    if (set.pfnAccept != nullptr && !set.pfnAccept(set, i))
        return;
    SETVALUE& val = rgsetval[iset];
    if (set.sk != skBUTTON) {
        val.fSet = true;
        val.i = i;
        if (sz != nullptr)
            std::snprintf(val.sz, sizeof val.sz, "%s", sz);
    }
    if (set.szWord != nullptr && fEngineStarted)
        VPostValue(iset);
}

bool FText(int sk) { return sk == skFILE || sk == skSTRING; }

// ---------------------------------------------------------------------------
// UCI

// A UCI value of the row's kind: true or false, a number in the range, any
// text; false, after saying why, when it is none.
bool FUciValue(const SETTING& set, const char* szValue, int* pi) {
    if (set.sk == skCHECK) {
        if (FEqualNoCase(szValue, "true") || FEqualNoCase(szValue, "false")) {
            *pi = FEqualNoCase(szValue, "true") ? 1 : 0;
            return true;
        }
        VPrSendComment("setoption: %s takes true or false, not \"%s\"; ignored", set.szUci, szValue);
        return false;
    }
    if (set.sk == skSPIN) {
        const long l = LReadNumber(szValue);
        if (!FUciNumberText(szValue) || l < set.iMin || l > set.iMax) {
            VPrSendComment("setoption: %s takes %s from %d to %d, not \"%s\"; ignored", set.szUci,
                           set.szUnit, set.iMin, set.iMax, szValue);
            return false;
        }
        *pi = static_cast<int>(l);
    }
    return true;
}

// ---------------------------------------------------------------------------
// xboard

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

// "Error (bad 'NAME' value): LINE", NAME the setting's as the line gave it.
void VBadValue(const char* szName, const char* szLine) {
    char szMessage[cchMESSAGE];
    std::snprintf(szMessage, sizeof szMessage, "bad '%s' value", szName);
    VErrorWb(szMessage, szLine);
}

// A value of the dialog: "0" or "1" for a check, digits in the range for a
// spin, any text for a file or a string.
bool FXbValue(const SETTING& set, const char* szValue, int* pi) {
    if (set.sk == skCHECK) {
        if (std::strcmp(szValue, "0") != 0 && std::strcmp(szValue, "1") != 0)
            return false;
        *pi = szValue[0] - '0';
    } else if (set.sk == skSPIN) {
        const long l = LReadNumber(szValue);
        if (szValue[std::strspn(szValue, "0123456789")] != '\0' || l < set.iMin || l > set.iMax)
            return false;
        *pi = static_cast<int>(l);
    }
    return true;
}

// A setting's kind and value as a protocol lists them after its name: UCI's
// "spin default 1 min 1 max 32", xboard's "-spin 1 1 32". False when the
// text does not fit.
bool FDescribe(int iset, bool fUciForm, char* sz, int cch) {
    const SETTING& set = rgset[iset];
    const SETVALUE& val = rgsetval[iset];
    const std::size_t cb = static_cast<std::size_t>(cch);
    int cchPut;
    if (set.sk == skCHECK && fUciForm)
        cchPut = std::snprintf(sz, cb, "check default %s", val.i ? "true" : "false");
    else if (set.sk == skCHECK)
        cchPut = std::snprintf(sz, cb, "-check %d", val.i);
    else if (set.sk == skSPIN && fUciForm)
        cchPut = std::snprintf(sz, cb, "spin default %d min %d max %d", val.i, set.iMin, set.iMax);
    else if (set.sk == skSPIN)
        cchPut = std::snprintf(sz, cb, "-spin %d %d %d", val.i, set.iMin, set.iMax);
    else if (set.sk == skBUTTON)
        cchPut = std::snprintf(sz, cb, "%sbutton", fUciForm ? "" : "-");
    else if (fUciForm)
        cchPut = std::snprintf(sz, cb, "string default %s", val.sz);
    else
        cchPut = std::snprintf(sz, cb, "-%s %s", set.sk == skFILE ? "file" : "string", val.sz);
    return cchPut >= 0 && cchPut < cch;
}

// The row of xboard's own command for a setting; cset when there is none.
int IsetOfXbCommand(const char* szWord) {
    int iset = 0;
    while (iset < cset && (rgset[iset].szXbCommand == nullptr || std::strcmp(rgset[iset].szXbCommand, szWord) != 0))
        iset++;
    return iset;
}

}  // namespace

void VSendUciOptions() {
    VKnowValues();
    for (int iset = 0; iset < cset; iset++) {
        char szKind[cchLINE];
        if (rgset[iset].szUci != nullptr && FDescribe(iset, true, szKind, sizeof szKind))
            VSendToWinboard("option name %s type %s", rgset[iset].szUci, szKind);
    }
}

void VUciSetOption(const char* szName, const char* szValue) {
    int iset = 0;
    while (iset < cset && (rgset[iset].szUci == nullptr || !FEqualNoCase(rgset[iset].szUci, szName)))
        iset++;
    if (iset == cset) {
        VPrSendComment("setoption: no option \"%s\"; ignored", szName);
        return;
    }
    int i = 0;
    if (FUciValue(rgset[iset], szValue, &i))
        VSetValue(iset, i, FText(rgset[iset].sk) ? szValue : nullptr);
}

void VSendXbFeatures() {
    VKnowValues();
    for (const SETTING& set : rgset) {
        if (set.szXbCommand != nullptr)
            VSendToWinboard("feature %s=1", set.szXbFeature);
    }
    for (int iset = 0; iset < cset; iset++) {
        char szKind[cchLINE];
        if (rgset[iset].szXboard != nullptr && FDescribe(iset, false, szKind, sizeof szKind))
            VSendToWinboard("feature option=\"%s %s\"", rgset[iset].szXboard, szKind);
    }
}

int FXbOption(const char* szLine) {
    const char* pchName = PchAfterCommand(szLine);
    const char* pchEqual = std::strchr(pchName, '=');
    const char* pchNameLim = pchEqual != nullptr ? pchEqual : pchName + std::strlen(pchName);
    char szName[cchLINE];
    FCopyTrimmed(pchName, pchNameLim, szName, sizeof szName);
    int iset = 0;
    while (iset < cset && (rgset[iset].szXboard == nullptr || std::strcmp(rgset[iset].szXboard, szName) != 0))
        iset++;
    if (iset == cset) {
        VErrorWb("unknown option", szLine);
        return 0;
    }
    const SETTING& set = rgset[iset];
    char szValue[cchBOOKFILE] = "";
    int i = 0;
    const bool fGood =
        set.sk == skBUTTON
            ? pchEqual == nullptr
            : pchEqual != nullptr &&
                  FCopyTrimmed(pchEqual + 1, pchEqual + std::strlen(pchEqual), szValue, sizeof szValue) &&
                  szValue[0] != '\0' && FXbValue(set, szValue, &i);
    if (!fGood) {
        VBadValue(set.szXboard, szLine);
        return 0;
    }
    VSetValue(iset, i, FText(set.sk) ? szValue : nullptr);
    return set.fRestarts ? 1 : 0;
}

int FXbSettingCommand(const char* szWord) { return IsetOfXbCommand(szWord) < cset ? 1 : 0; }

// A number that begins with a digit and is at least the least of the range;
// one above the range is its greatest ("memory" is the most the engine may
// take, and a table that large is the most it makes).
void VXbSettingCommand(const char* szLine, const char* szCommand, const char* szValue) {
    const int iset = IsetOfXbCommand(szCommand);
    Assert(iset < cset && rgset[iset].sk == skSPIN);
    const SETTING& set = rgset[iset];
    const long l = LReadNumber(szValue);
    if (szValue[0] < '0' || szValue[0] > '9' || l < set.iMin) {
        VBadValue(set.szXbCommand, szLine);
        return;
    }
    VSetValue(iset, l > set.iMax ? set.iMax : static_cast<int>(l), nullptr);
}

void VPostSetValues() {
    for (int iset = 0; iset < cset; iset++) {
        if (rgset[iset].szWord != nullptr && rgsetval[iset].fSet)
            VPostValue(iset);
    }
}

int FSettingSet(int iset) { return rgsetval[iset].fSet ? 1 : 0; }

int ISetting(int iset) { return rgsetval[iset].i; }

const char* SzSetting(int iset) { return rgsetval[iset].sz; }

void VSetStartValue(int iset, int i) {
    if (!rgsetval[iset].fSet)
        rgsetval[iset].i = i;
}

void VSetStartText(int iset, const char* sz) {
    if (!rgsetval[iset].fSet)
        std::snprintf(rgsetval[iset].sz, sizeof rgsetval[iset].sz, "%s", sz);
}

void VInitSettings() {
    fStartKnown = false;
    rgsetval = RgsetvalDefault();
}
