// level.cpp: playing at a chosen strength. A table of rows by Elo gives a
// level's search (depth, node budget, lines) and its choice (how widely it
// picks among the lines, how often it plays carelessly); a level between
// two rows takes the values between them. The think driver calls the three
// hooks of level.h; with the limit off they do nothing.
#include "search/level.h"

#include <cmath>

#include "engine_thread/ethread.h"
#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "search/search.h"

namespace {

// The levels' table, weakest first. Depth in tenths of an iteration;
// careless choices per mille.
struct LEVELROW {
    int elo;
    int plyDepth10;
    std::uint64_t cnode;
    int cpvl;
    VAL valTemper;
    int pmilCareless;
};

constexpr LEVELROW rglevelrow[] = {
    {600, 10, 5000, 4, 20, 20},
    {800, 13, 5000, 3, 10, 0},
    {1100, 22, 20000, 3, 10, 0},
    {1400, 30, 50000, 4, 9, 0},
    {1600, 50, 200000, 3, 8, 0},
    {1800, 990, 3000000, 2, 4, 0},
};
constexpr int clevelrow = sizeof rglevelrow / sizeof rglevelrow[0];
static_assert(rglevelrow[0].elo == eloLEVELMIN && rglevelrow[clevelrow - 1].elo == eloLEVELMAX);

// A careless choice: the move that looks best right after it is played (the
// static score of the position it leads to, the replies unseen), each
// move's look blurred by up to this much.
constexpr VAL valCARELESSBLUR = 150;
// Scores are held to this for the weights, so that a mate weighs as a
// large advantage.
constexpr VAL valWEIGHTMAX = 3000;
// The reply takes this share of the time the clock allows a move, at
// random (in per mille), and never more than tmREPLYMAX.
constexpr int pmilREPLYMIN = 250;
constexpr int pmilREPLYMAX = 750;
constexpr TM tmREPLYMAX = 12 * tmSECOND;

// The moves a level chooses among: the first moves of the lines, each with
// its score.
struct CAND {
    CM cm;
    VAL val;
};

struct LEVEL {
    int fLimit = 0;
    int elo = eloLEVELMAX;
    std::uint32_t uSeed = 0;      // as set; 0: drawn
    std::uint32_t uSeedUsed = 0;  // the seed levels play with
    // The pass being searched.
    bool fActive = false;
    bool fAskedLimit = false;  // the interface limited the search itself
    LEVELPLAN plan = {};
    int plyDepth = 0;
    int ccmRoot = 0;  // the root's legal moves
    TM tmReply = 0;
    std::uint64_t uRand = 0;
    // The lines of the last depth that every line completed.
    int ccandDone = 0;
    CAND rgcandDone[cpvlMAX] = {};
};
LEVEL level;

// The generator of the choices (splitmix64).
std::uint64_t URandNext() {
    std::uint64_t u = (level.uRand += 0x9E3779B97F4A7C15ULL);
    u = (u ^ (u >> 30)) * 0xBF58476D1CE4E5B9ULL;
    u = (u ^ (u >> 27)) * 0x94D049BB133111EBULL;
    return u ^ (u >> 31);
}

double DRandUnit() { return static_cast<double>(URandNext() >> 11) * 0x1.0p-53; }

// The generator for one position: its key, the moves played and the seed.
void VSeedPosition(const CON* pcon) {
    if (level.uSeedUsed == 0)
        level.uSeedUsed = level.uSeed != 0 ? level.uSeed : (TmNow() * 2654435761U) | 1U;
    level.uRand = pcon->rgste[0].hashk ^
                  (static_cast<std::uint64_t>(level.uSeedUsed) << 32) ^
                  static_cast<std::uint64_t>(pcon->game.ccm + 1);
    URandNext();
}

int IRound(double d) { return static_cast<int>(std::lround(d)); }

bool FSameMove(const CM& cmA, const CM& cmB) {
    return cmA.isqFrom == cmB.isqFrom && cmA.isqTo == cmB.isqTo &&
           (cmA.cmf & cmfPROMOTE) == (cmB.cmf & cmfPROMOTE);
}

// The candidates of the lines that have a variation, each first move once,
// after the ccand already in rgcand; returns their number.
int CcandOfLines(const CON* pcon, CAND* rgcand, int ccand) {
    for (int ipvl = 0; ipvl < pcon->cpvl; ipvl++) {
        const PVL& pvl = pcon->rgpvl[ipvl];
        if (pvl.ccm == 0)
            continue;
        bool fSeen = false;
        for (int icand = 0; icand < ccand && !fSeen; icand++)
            fSeen = FSameMove(rgcand[icand].cm, pvl.rgcm[0]);
        if (!fSeen)
            rgcand[ccand++] = CAND{pvl.rgcm[0], pvl.val};
    }
    return ccand;
}

VAL ValHeld(VAL val) { return val > valWEIGHTMAX ? valWEIGHTMAX : (val < -valWEIGHTMAX ? -valWEIGHTMAX : val); }

// One of the candidates, each weighted by how far it is below the best.
int IcandWeighted(const CAND* rgcand, int ccand, VAL valTemper) {
    VAL valBest = -valINFINITY;
    for (int icand = 0; icand < ccand; icand++)
        valBest = rgcand[icand].val > valBest ? rgcand[icand].val : valBest;
    double rgw[cpvlMAX];
    double wTotal = 0;
    for (int icand = 0; icand < ccand; icand++) {
        const double dval = ValHeld(valBest) - ValHeld(rgcand[icand].val);
        rgw[icand] = std::exp(-dval / (valTemper > 0 ? valTemper : 1));
        wTotal += rgw[icand];
    }
    double w = DRandUnit() * wTotal;
    for (int icand = 0; icand < ccand; icand++) {
        if (w < rgw[icand])
            return icand;
        w -= rgw[icand];
    }
    return 0;
}

// Whether the move checkmates (the score the driver announces a win by).
bool FMates(CON* pcon, const CM* pcm) {
    STE* psteRoot = &pcon->rgste[0];
    VMakeMove(pcon, psteRoot, pcm);
    STE* psteNext = psteRoot + 1;
    const bool fCheck = FInCheck(pcon, psteNext->co);
    VGenLegalMoves(pcon, psteNext);
    const bool fMate = fCheck && CcmOfSte(psteNext) == 0;
    VUnmakeMove(pcon, psteRoot, pcm);
    return fMate;
}

// The careless choice among the root's legal moves.
CM CmCareless(CON* pcon) {
    STE* psteRoot = &pcon->rgste[0];
    VGenLegalMoves(pcon, psteRoot);
    VKeepRootMoves(pcon, psteRoot);
    CM cmBest = psteRoot->rgcmPv[0];
    double dBest = -1e9;
    for (const CM* pcm = psteRoot->pcmFirst; pcm < (psteRoot + 1)->pcmFirst; pcm++) {
        VMakeMove(pcon, psteRoot, pcm);
        STE* psteNext = psteRoot + 1;
        psteNext->valAlpha = -valINFINITY;
        psteNext->valBeta = valINFINITY;
        const double d = -ValEval(pcon, psteNext) + DRandUnit() * valCARELESSBLUR;
        VUnmakeMove(pcon, psteRoot, pcm);
        if (d > dBest) {
            dBest = d;
            cmBest = *pcm;
        }
    }
    return cmBest;
}

// A level's search ends by its budget, which the clock must allow: on a
// clock (with or without an increment or moves to go, less Move Overhead)
// a move may take up to a twentieth of the clock and the increment, never
// more than half the clock. The budget of a full search allows less while
// the clock is short. A time per move stays as it is.
void VAllowLevelTime(CON* pcon) {
    const LIMITS& lim = pcon->lim;
    if (pcon->smode != smodeThink || lim.tmUs == tmNONE || lim.tmMove != tmNONE)
        return;
    const std::int32_t tmLeft = lim.tmUs - (lim.tmOverhead > 0 ? lim.tmOverhead : 0);
    if (tmLeft <= 0)
        return;
    const TM tmClock = static_cast<TM>(tmLeft);
    TM tmAllowed = tmClock / 20 + static_cast<TM>(lim.tmInc > 0 ? lim.tmInc : 0);
    tmAllowed = tmAllowed < tmClock / 2 ? tmAllowed : tmClock / 2;
    if (static_cast<std::int32_t>(pcon->tmStart + tmAllowed - pcon->tmEnd) <= 0)
        return;
    pcon->tmEnd = pcon->tmStart + tmAllowed;
    const TM tmRoom = tmClock / 2 - tmAllowed;
    pcon->tmExtra = pcon->tmExtra < tmRoom ? pcon->tmExtra : tmRoom;
}

// The level's reply time: a share of what the clock allows this move, when
// the interface gave a clock and no limit of its own; else none.
TM TmReplyPlanned(const CON* pcon) {
    if (level.fAskedLimit || !FTimed(pcon->lim) || pcon->smode != smodeThink || level.ccmRoot <= 1)
        return 0;
    const std::int32_t tmAllowed = static_cast<std::int32_t>(pcon->tmEnd - pcon->tmStart);
    if (tmAllowed <= 0)
        return 0;
    const int pmil = pmilREPLYMIN + static_cast<int>(DRandUnit() * (pmilREPLYMAX - pmilREPLYMIN));
    const TM tmReply = static_cast<TM>(static_cast<std::int64_t>(tmAllowed) * pmil / 1000);
    return tmReply < tmREPLYMAX ? tmReply : tmREPLYMAX;
}

// Waits until the reply time from the start of the search. Lines that come
// meanwhile run as in a search: "movenow" and "stop" end the wait, and a
// line that needs the position ends the think.
void VAwaitReply(CON* pcon) {
    if (level.tmReply == 0)
        return;
    const TM tmUntil = pcon->tmStart + level.tmReply;
    while (!pcon->fAbort && !pcon->fTimeout) {
        const TM tmNow = TmNow();
        const std::int32_t tmLeft = static_cast<std::int32_t>(tmUntil - tmNow);
        const std::int32_t tmLeftBudget = static_cast<std::int32_t>(pcon->tmEnd - tmNow);
        const std::int32_t tmWait = tmLeft < tmLeftBudget ? tmLeft : tmLeftBudget;
        if (tmWait <= 0 || !FPollEngineFor(pcon, static_cast<TM>(tmWait)))
            return;
    }
}

}  // namespace

void VSetLevelLimit(int fLimit) { level.fLimit = fLimit != 0; }

void VSetLevelElo(int elo) {
    level.elo = elo < eloLEVELMIN ? eloLEVELMIN : (elo > eloLEVELMAX ? eloLEVELMAX : elo);
}

void VSetStrength(int fLimit, int elo) {
    VSetLevelLimit(fLimit);
    VSetLevelElo(elo);
}

void VSetLevelSeed(std::uint32_t uSeed) {
    level.uSeed = uSeed;
    level.uSeedUsed = 0;
}

bool FLevelOn() { return level.fLimit != 0; }

TM TmLevelReply() { return level.tmReply; }

LEVELPLAN LevelPlanOfElo(int elo) {
    elo = elo < eloLEVELMIN ? eloLEVELMIN : (elo > eloLEVELMAX ? eloLEVELMAX : elo);
    int irow = 0;
    while (irow + 2 < clevelrow && rglevelrow[irow + 1].elo < elo)
        irow++;
    const LEVELROW& row0 = rglevelrow[irow];
    const LEVELROW& row1 = rglevelrow[irow + 1];
    const double f = static_cast<double>(elo - row0.elo) / (row1.elo - row0.elo);
    auto Between = [f](double d0, double d1) { return d0 + f * (d1 - d0); };
    LEVELPLAN plan;
    plan.plyDepth10 = IRound(Between(row0.plyDepth10, row1.plyDepth10));
    plan.cnode = static_cast<std::uint64_t>(std::llround(
        std::exp(Between(std::log(static_cast<double>(row0.cnode)), std::log(static_cast<double>(row1.cnode))))));
    plan.cpvl = IRound(Between(row0.cpvl, row1.cpvl));
    plan.valTemper = IRound(Between(row0.valTemper, row1.valTemper));
    plan.pmilCareless = IRound(Between(row0.pmilCareless, row1.pmilCareless));
    return plan;
}

void VLevelStartPass(CON* pcon) {
    level.fActive = false;
    if (!level.fLimit)
        return;
    const bool fUciNow = fUci.load(std::memory_order_relaxed);
    if (pcon->smode != smodeThink && !(fUciNow && pcon->smode == smodePonder))
        return;
    level.fActive = true;
    level.ccandDone = 0;
    VSeedPosition(pcon);
    level.plan = LevelPlanOfElo(level.elo);
    const LEVELPLAN& plan = level.plan;
    level.plyDepth = plan.plyDepth10 / 10 + (DRandUnit() * 10 < plan.plyDepth10 % 10 ? 1 : 0);
    VAllowLevelTime(pcon);
    LIMITS& lim = pcon->lim;
    level.fAskedLimit = lim.plyDepth > 0 || lim.cnodes != 0 || lim.cmoveMate > 0;
    if (lim.cnodes == 0 || plan.cnode < lim.cnodes)
        lim.cnodes = plan.cnode;
    if (lim.cnodes < pcon->cnodePoll)
        pcon->cnodePoll = lim.cnodes;
    STE* psteRoot = &pcon->rgste[0];
    VGenLegalMoves(pcon, psteRoot);
    VKeepRootMoves(pcon, psteRoot);
    const int ccm = CcmOfSte(psteRoot);
    level.ccmRoot = ccm;
    level.tmReply = TmReplyPlanned(pcon);
    int cpvl = plan.cpvl < cpvlMAX ? plan.cpvl : cpvlMAX;
    cpvl = cpvl < ccm ? cpvl : ccm;
    pcon->ipvl = 0;
    pcon->cpvl = cpvl < 1 ? 1 : cpvl;
    for (int ipvl = 0; ipvl < pcon->cpvl; ipvl++)
        pcon->rgpvl[ipvl].ccm = 0;
}

bool FLevelDeepEnough(const CON* pcon) {
    if (!level.fActive)
        return false;
    // Every line has completed this depth: the level chooses among these
    // unless the next depth completes too (lines of two depths do not
    // compare: a line not searched again keeps the hopes of the shallower).
    level.ccandDone = CcandOfLines(pcon, level.rgcandDone, 0);
    return pcon->plyIter >= level.plyDepth;
}

bool FLevelMove(CON* pcon, VAL* pval) {
    if (!level.fActive)
        return true;
    level.fActive = false;
    STE* psteRoot = &pcon->rgste[0];
    if (psteRoot->ccmPv == 0)
        return true;
    const LEVELPLAN& plan = level.plan;
    // The lines of the last depth every line completed; when the budget
    // ended the first depth, the first line as far as it got (with its last
    // report's score) and any line that completed it.
    CAND rgcand[cpvlMAX];
    int ccand = 0;
    const bool fCut = pcon->fTimeout || pcon->fAbort;
    if (!fCut) {
        ccand = CcandOfLines(pcon, rgcand, 0);
    } else if (level.ccandDone > 0) {
        for (ccand = 0; ccand < level.ccandDone; ccand++)
            rgcand[ccand] = level.rgcandDone[ccand];
    } else {
        rgcand[0] = CAND{psteRoot->rgcmPv[0], pcon->valLast};
        ccand = CcandOfLines(pcon, rgcand, 1);
    }
    CM cm;
    VAL val = 0;
    if (DRandUnit() * 1000 < plan.pmilCareless) {
        cm = CmCareless(pcon);
        for (int icand = 0; icand < ccand; icand++) {
            if (FSameMove(rgcand[icand].cm, cm))
                val = rgcand[icand].val;
        }
    } else {
        const int icand = IcandWeighted(rgcand, ccand, plan.valTemper);
        cm = rgcand[icand].cm;
        val = rgcand[icand].val;
    }
    // The driver announces the win of a move that mates; the end of the
    // budget is no time-out of the clock.
    *pval = FMates(pcon, &cm) ? valMATE - 1 : (val == valMATE - 1 ? 0 : val);
    psteRoot->rgcmPv[0] = cm;
    psteRoot->ccmPv = 1;  // no predicted reply: a level does not ponder
    // A search that the clock or a command ended gets no reply time.
    const bool fEndedEarly = pcon->fAbort || (pcon->fTimeout && pcon->cnode < pcon->lim.cnodes);
    if (!fEndedEarly) {
        pcon->fTimeout = 0;
        VAwaitReply(pcon);
    }
    return !pcon->fAbort;
}
