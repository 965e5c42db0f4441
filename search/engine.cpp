// engine.cpp (search): the time budget of a think and the thinking lines.
#include <cstdio>
#include <cstring>

#include "frontend/prot_i.h"
#include "position/makemove.h"
#include "search/search.h"

namespace {

// The longest time a control or a clock holds: a week, more than any game is
// played with, and little enough that the budget's arithmetic (six times the
// increment, four times the clock) stays within 32 bits.
constexpr int tmCONTROLMAX = 7 * 24 * 60 * 60 * 1000;

int TmInControl(int tm) { return tm < 0 ? 0 : (tm > tmCONTROLMAX ? tmCONTROLMAX : tm); }

// At a fixed time per move the search stops a tenth short, at most this much.
constexpr std::uint32_t tmFIXEDMARGINMAX = 1000;
// With an increment, the clock time the target is measured against is the
// increment and this much, or six increments when that is more.
constexpr std::uint32_t tmINCCUSHION = 30000;
// Without an increment, the share of the clock by its size: a thirtieth from
// tmCLOCKLONG on, a fortieth above tmCLOCKSHORT, else a sixtieth.
constexpr std::uint32_t tmCLOCKLONG = 600000;
constexpr std::uint32_t tmCLOCKSHORT = 60000;
// Below this much on the clock there is no reserve.
constexpr std::uint32_t tmRESERVEMIN = 20000;

// Room for the variation text: the whole thinking line must fit one output
// line, so the variation is cut at a move boundary before that.
constexpr int cchPVTEXT = cchLINE - 64;

}  // namespace

void VSetTimeControl(CON* pcon, int cMoves, int tmBase, int tmInc) {
    // Whoever sent them, negative values mean none and absurd ones are held
    // to what a game can use, so that the budget is what the others imply.
    if (cMoves < 0 || cMoves > cmoveCONTROLMAX)
        cMoves = 0;
    pcon->tck = cMoves == 0 ? tckINC : (cMoves == 1 ? tckFIXED : tckCONV);
    pcon->cmoveTc = cMoves;
    pcon->tmTc = TmInControl(tmBase);
    pcon->tmInc = TmInControl(tmInc);
}

std::uint32_t CmoveMadeInPeriod(const CON* pcon, std::uint32_t cmovePeriod) {
    const std::uint32_t cmoveMade = static_cast<std::uint32_t>(pcon->game.nMoveStart) +
                                    static_cast<std::uint32_t>(pcon->game.ccm) / 2 - 1;
    return cmoveMade % cmovePeriod;
}

void VResetLimits(CON* pcon) {
    pcon->lim = LIMITS{.tmUs = tmNONE, .tmThem = 0, .tmInc = 0, .cmovesToGo = 0, .tmMove = tmNONE,
                       .tmOverhead = pcon->tmMoveOverhead, .plyDepth = 0, .cmoveMate = 0, .cnodes = 0,
                       .fInfinite = 0, .fPonder = 0, .ccmRootOnly = 0, .rgcmRootOnly = {}};
}

void VSetThinkLimits(CON* pcon, int tmUs, int tmThem) {
    VResetLimits(pcon);
    LIMITS& lim = pcon->lim;
    lim.tmUs = tmUs < 0 ? 0 : tmUs;  // a flag that has fallen: nothing left
    lim.tmThem = tmThem;
    lim.tmInc = pcon->tmInc;
    if (pcon->tck == tckFIXED) {
        lim.tmMove = pcon->tmTc;  // the time per move is the whole control: no clock
        lim.tmUs = tmNONE;
    } else if (pcon->tck == tckCONV) {
        const std::uint32_t cmovePeriod = static_cast<std::uint32_t>(pcon->cmoveTc);
        lim.cmovesToGo = static_cast<std::int32_t>(cmovePeriod - CmoveMadeInPeriod(pcon, cmovePeriod));
    }
    lim.plyDepth = pcon->plyMax;
}

namespace {

// A time less Move Overhead, none below zero, a week at most.
std::uint32_t TmLessOverhead(std::int32_t tm, std::int32_t tmOverhead) {
    return static_cast<std::uint32_t>(TmInControl(tm > tmOverhead ? tm - tmOverhead : 0));
}

// The target of a clock: with moves to go, a share of the clock for each;
// with an increment, the increment and a twentieth of what the clock holds
// beyond a cushion (the increment is the game's, not a period's); else a
// share by the clock's size.
std::uint32_t TmTarget(const LIMITS& lim, std::uint32_t tmClock) {
    if (lim.cmovesToGo > 0)
        return (4 * tmClock) / (3 * static_cast<std::uint32_t>(lim.cmovesToGo) + 12);
    const std::uint32_t tmInc = static_cast<std::uint32_t>(TmInControl(lim.tmInc));
    if (tmInc > 0) {
        const std::uint32_t tmK = tmInc + tmINCCUSHION > 6 * tmInc ? tmInc + tmINCCUSHION : 6 * tmInc;
        std::uint32_t tmTarget;
        if (tmClock >= tmK)
            tmTarget = tmInc + (tmClock - tmK) / 20;
        else
            tmTarget = tmInc - (tmK - tmClock) / 10;
        if (static_cast<std::int32_t>(tmTarget) < static_cast<std::int32_t>(tmInc / 2))
            tmTarget = tmInc / 2;
        return tmTarget;
    }
    if (tmClock >= tmCLOCKLONG)
        return tmClock / 30;
    if (tmClock > tmCLOCKSHORT)
        return tmClock / 40;
    return tmClock / 60;
}

// The budget of a clock: a target and a reserve the search may add while
// the root is unsettled; together never more than half the clock. A clock
// that has run below zero (the interface may report one) has no time left;
// read as unsigned it would be a budget of weeks. A clock of more than a
// week is read as a week.
void VClockBudget(const LIMITS& lim, std::uint32_t* ptmTarget, std::uint32_t* ptmReserve) {
    const std::uint32_t tmClock = TmLessOverhead(lim.tmUs, lim.tmOverhead);
    const std::uint32_t tmHalf = tmClock / 2;
    std::uint32_t tmTarget = TmTarget(lim, tmClock);
    if (tmTarget > tmHalf)
        tmTarget = tmHalf;
    std::uint32_t tmReserve = tmClock < tmRESERVEMIN ? 0 : 3 * tmTarget;
    if (tmTarget + tmReserve > tmHalf)
        tmReserve = tmHalf - tmTarget;
    *ptmTarget = tmTarget;
    *ptmReserve = tmReserve;
}

// The budget of a time per move, the most the interface allows: a tenth
// short of it (at most a second), so that the unwinding, the move line and
// the pipe to the interface fit before its clock runs out.
std::uint32_t TmMoveBudget(const LIMITS& lim) {
    const std::uint32_t tmMove = TmLessOverhead(lim.tmMove, lim.tmOverhead);
    const std::uint32_t tmTenth = tmMove / 10;
    return tmMove - (tmTenth < tmFIXEDMARGINMAX ? tmTenth : tmFIXEDMARGINMAX);
}

}  // namespace

// The budget: the target end time and the reserve. With a clock and a time
// per move both, the sooner of the two: the clock's target and reserve, cut
// where the time per move ends. With neither, only the first iteration is
// held to it (the clock check of later iterations passes over such a
// search): long enough for any ordinary first iteration, and a move within
// seconds in a position so crowded that its first iteration would not end.
void VSetTime(CON* pcon) {
    const LIMITS& lim = pcon->lim;
    std::uint32_t tmTarget = tmFALLBACK;
    std::uint32_t tmReserve = 0;
    if (lim.tmUs != tmNONE)
        VClockBudget(lim, &tmTarget, &tmReserve);
    if (lim.tmMove != tmNONE) {
        const std::uint32_t tmLast = TmMoveBudget(lim);
        std::uint32_t tmAll = tmTarget + tmReserve;
        if (lim.tmUs == tmNONE || tmAll > tmLast)
            tmAll = tmLast;
        if (lim.tmUs == tmNONE || tmTarget > tmAll)
            tmTarget = tmAll;
        tmReserve = tmAll - tmTarget;
    }
    pcon->tmExtra = tmReserve;
    pcon->tmEnd = pcon->tmStart + tmTarget;
}

namespace {

// The root's variation in SAN, move by move along the line (each move's
// check mark needs the position it is played in), into szPv; cut at a move
// boundary where the text or the move stack has no more room.
void VPvSan(CON* pcon, char* szPv, int cchPvMax) {
    STE* psteRoot = &pcon->rgste[0];
    const int ccmPv = psteRoot->ccmPv;
    // The variation is read from a copy: making its moves rewrites the
    // entries above the root, and the root's own list must stay intact.
    CM rgcm[csteMAX];
    for (int icm = 0; icm < ccmPv; icm++)
        rgcm[icm] = psteRoot->rgcmPv[icm];
    int cchPv = 0;
    szPv[0] = '\0';
    int icmMade = 0;
    for (; icmMade < ccmPv; icmMade++) {
        STE* pste = &pcon->rgste[icmMade];
        if (icmMade > 0)
            VGenMoves(pcon, pste, 0);
        // The check mark may list the replies above this list: the text
        // ends here when the move stack has no room left for them.
        if ((pste + 1)->pcmFirst + ccmROOM > pcon->rgcm.data() + ccmSTACK)
            break;
        SAN san;
        char szSan[16];
        VCmToSan(pcon, pste, &rgcm[icmMade], &san);
        VSanToSz(&san, szSan);
        const int cchSan = static_cast<int>(std::strlen(szSan));
        if (cchPv + cchSan + 2 > cchPvMax)
            break;
        if (icmMade > 0)
            szPv[cchPv++] = ' ';
        std::memcpy(szPv + cchPv, szSan, cchSan + 1);
        cchPv += cchSan;
        VMakeMoveInline(pcon, pste, &rgcm[icmMade]);
    }
    while (icmMade-- > 0)
        VUnmakeMoveInline(pcon, &pcon->rgste[icmMade], &rgcm[icmMade]);
}

// The root's variation in coordinates ("e2e4 e7e5"), which need no
// position; cut at a move boundary where the text has no more room.
void VPvCoordinates(const CON* pcon, char* szPv, int cchPvMax) {
    const STE* psteRoot = &pcon->rgste[0];
    int cchPv = 0;
    szPv[0] = '\0';
    for (int icm = 0; icm < psteRoot->ccmPv; icm++) {
        char szMove[8];
        VCmToSz(&psteRoot->rgcmPv[icm], szMove);
        const int cchMove = static_cast<int>(std::strlen(szMove));
        if (cchPv + cchMove + 2 > cchPvMax)
            break;
        if (icm > 0)
            szPv[cchPv++] = ' ';
        std::memcpy(szPv + cchPv, szMove, cchMove + 1);
        cchPv += cchMove;
    }
}

// The thinking line of the root's variation; ipvMulti as VPrSendPv takes it.
void VSendRootPv(CON* pcon, int ply, VAL val, int pvk, int ipvMulti) {
    char szPv[cchPVTEXT];
    if (fUci.load(std::memory_order_relaxed))
        VPvCoordinates(pcon, szPv, cchPVTEXT);
    else
        VPvSan(pcon, szPv, cchPVTEXT);
    VPrSendPv(ply, val, pvk, TmNow() - pcon->tmStart, CnodeOfSearch(pcon), szPv, ipvMulti);
}

}  // namespace

void VDumpPv(CON* pcon, int ply, VAL val, int pvk) {
    // The clock, the resignation and the draw offers go by the first line.
    if (pcon->ipvl == 0) {
        pcon->valLast = val;
        pcon->pvkLast = pvk;
    }
    // With several lines nothing of a depth is written while it is searched:
    // its lines are written together once it is complete (VDumpLine).
    if (!pcon->fPost || pcon->cpvl > 1)
        return;
    VSendRootPv(pcon, ply, val, pvk, 0);
}

void VDumpLine(CON* pcon, int ply, VAL val, int ipvl) {
    if (pcon->fPost)
        VSendRootPv(pcon, ply, val, pvkPV, ipvl + 1);
}

void VReportProgress(CON* pcon) {
    if (!fUci.load(std::memory_order_relaxed) || !pcon->fPost)
        return;
    const TM tmNow = TmNow();
    if (static_cast<std::int32_t>(tmNow - pcon->tmProgress) < 0)
        return;
    pcon->tmProgress = tmNow + tmPROGRESSEVERY;
    const STE* psteRoot = &pcon->rgste[0];
    if (pcon->icmRoot < 0 || pcon->icmRoot >= CcmOfSte(psteRoot))
        return;
    char szMove[8];
    VCmToSz(&psteRoot->pcmFirst[pcon->icmRoot], szMove);
    // The number among all the root's moves: those of the lines before this
    // one come first.
    VPrSendProgress(pcon->plyIter, szMove, pcon->ipvl + pcon->icmRoot + 1, tmNow - pcon->tmStart,
                    CnodeOfSearch(pcon));
}

void VReportTotals(CON* pcon) {
    if (pcon->fPost)
        VPrSendTotals(pcon->plyIter, TmNow() - pcon->tmStart, CnodeOfSearch(pcon));
}

void VDumpBookPv(CON* pcon, const CM* rgcm, int ccm) {
    if (!pcon->fPost)
        return;
    STE* psteRoot = &pcon->rgste[0];
    char szText[cchPVTEXT];
    int cchText = 0;
    szText[cchText++] = '(';
    for (int icm = 0; icm < ccm; icm++) {
        SAN san;
        char szSan[16];
        VCmToSan(pcon, psteRoot, &rgcm[icm], &san);
        VSanToSz(&san, szSan);
        const int cchSan = static_cast<int>(std::strlen(szSan));
        if (cchText + cchSan + 4 > cchPVTEXT)
            break;
        if (icm > 0) {
            szText[cchText++] = ',';
            szText[cchText++] = ' ';
        }
        std::memcpy(szText + cchText, szSan, cchSan);
        cchText += cchSan;
    }
    szText[cchText++] = ')';
    szText[cchText] = '\0';
    VPrSendBookPv(szText);
}
