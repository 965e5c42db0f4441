// think.cpp: the think driver. One think is one or more passes: the first in
// the mode of the call (think or analyze), then, after the engine has moved
// with a predicted reply, a pondering pass on the position after that reply.
// Each pass deepens the main search iteration by iteration with an
// aspiration window of 50 around the last score.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "engine_thread/ethread.h"
#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "position/tables.h"
#include "search/level.h"
#include "search/rep.h"
#include "search/search.h"

void VRepClear(CON* pcon) {
    pcon->rghashkRep.fill(0);
    pcon->crepUsed = 0;
}

namespace {

constexpr int plyITERMAX = 120;
constexpr VAL valASPIRATION = 50;

// The engine resigns only when the opponent has this much time left, and
// accepts a draw offer only then too.
constexpr std::uint32_t tmOPPONENTMIN = 30000;

// Resignation: a score below valRESIGN, material at least a rook behind,
// and a capture or pawn move within the last plyRESIGNFIFTY half-moves.
constexpr VAL valRESIGN = -1200;
constexpr VAL valRESIGNMATERIAL = -rgvalMat[pcROOK];
constexpr int plyRESIGNFIFTY = 10;

// A draw offer is declined by an engine that thinks itself a pawn ahead.
constexpr VAL valDRAWDECLINE = rgvalPc[pcPAWN];

// Game positions that have occurred at least twice (compared by full key)
// become draws when the search meets them again.
void VSeedRepetitions(CON* pcon) {
    VRepClear(pcon);
    const GAME& game = pcon->game;
    for (int i = 0; i <= game.ccm; i++) {
        for (int j = i + 1; j <= game.ccm; j++) {
            if (game.arghashkFull[i] == game.arghashkFull[j]) {
                if (!FRepFind(pcon, game.arghashk[i]))
                    FRepInsert(pcon, game.arghashk[i]);
                break;
            }
        }
    }
}

// The previous variation as move hints, one per ply.
void VLayOutHints(CON* pcon) {
    const STE* psteRoot = &pcon->rgste[0];
    for (int iste = 0; iste < csteMAX; iste++)
        pcon->rgste[iste].cmPvPrev = iste < psteRoot->ccmPv ? psteRoot->rgcmPv[iste] : cmNIL;
}

// One search of the root with the given window and depth, the previous
// variation laid out as move hints.
VAL ValSearchRoot(CON* pcon, VAL valAlpha, VAL valBeta, int plyDepth) {
    STE* psteRoot = &pcon->rgste[0];
    psteRoot->valAlpha = valAlpha;
    psteRoot->valBeta = valBeta;
    psteRoot->plyDepth = plyDepth;
    VLayOutHints(pcon);
    return ValSearch(pcon, psteRoot);
}

// Ends a pass that plays no move; a pondering pass takes its predicted
// reply back out of the game.
void VEndWithoutMove(CON* pcon) {
    if (pcon->smode == smodePonder)
        VUndoMove(pcon);
    pcon->smode = smodeIdle;
}

// A think whose whole budget ran out before even one root move had a score
// plays the move that was being searched, the first in the search's order
// (the root's moves are legal ones); with no score there is nothing to
// resign or to judge a draw offer by.
void VTakeUnscoredMove(CON* pcon) {
    STE* psteRoot = &pcon->rgste[0];
    // A UCI search that "stop" or another command ended is in the same case.
    if (!(pcon->fTimeout || pcon->fAbort) || psteRoot->ccmPv > 0 || CcmOfSte(psteRoot) == 0)
        return;
    psteRoot->rgcmPv[0] = psteRoot->pcmFirst[0];
    psteRoot->ccmPv = 1;
    pcon->valLast = 0;
}

bool FResign(const CON* pcon) {
    const STE* pste = &pcon->rgste[0];  // after the engine's move: "us" is the opponent
    return pcon->fResign != 0 && pcon->valLast < valRESIGN &&
           static_cast<std::uint32_t>(pcon->lim.tmThem) >= tmOPPONENTMIN &&
           pste->plyFifty <= plyRESIGNFIFTY &&
           (pste->valMatThem + pste->valPawnThem) - (pste->valMatUs + pste->valPawnUs) <=
               valRESIGNMATERIAL;
}

}  // namespace

void VAnnounceMove(CON*, const char* szMove) {
    VPrSendMove(szMove, "");
    coToMove.fetch_xor(1);
}

int FAcceptDraw(CON* pcon, STE* pste) {
    if (pste->valMatThem + pste->valPawnThem == 0)
        return 1;
    if (pste->valPawnUs != 0 || pste->valPawnThem != 0)
        return 0;
    if (pcon->valLast >= valDRAWDECLINE)
        return 0;
    if (static_cast<std::uint32_t>(pcon->lim.tmThem) < tmOPPONENTMIN)
        return 0;
    // Equal pieces up to a queen each; a minor piece against a rook; a rook
    // against a rook and a minor piece.
    const VAL valEngine = pste->valMatThem;
    const VAL valOpp = pste->valMatUs;
    if (valEngine == valOpp && valEngine <= rgvalMat[pcQUEEN])
        return 1;
    if (valEngine == rgvalMat[pcKNIGHT] && valOpp == rgvalMat[pcROOK])
        return 1;
    if (valEngine == rgvalMat[pcROOK] && valOpp == rgvalMat[pcROOK] + rgvalMat[pcKNIGHT])
        return 1;
    return 0;
}

namespace {

// The lines a pass shows: as many as were asked for (a UCI search, or an
// analysis) and the root has moves to search, else one.
void VSetUpLines(CON* pcon) {
    pcon->ipvl = 0;
    pcon->cpvl = 1;
    pcon->rgpvl[0].ccm = 0;
    const bool fLines = fUci.load(std::memory_order_relaxed) || pcon->smode == smodeAnalyze;
    if (!fLines || pcon->cpvlWanted <= 1)
        return;
    STE* psteRoot = &pcon->rgste[0];
    VGenLegalMoves(pcon, psteRoot);
    VKeepRootMoves(pcon, psteRoot);
    const int ccm = CcmOfSte(psteRoot);
    const int cpvlWanted = pcon->cpvlWanted < cpvlMAX ? pcon->cpvlWanted : cpvlMAX;
    pcon->cpvl = ccm < cpvlWanted ? (ccm < 1 ? 1 : ccm) : cpvlWanted;
    for (int ipvl = 0; ipvl < pcon->cpvl; ipvl++)
        pcon->rgpvl[ipvl].ccm = 0;
}

// The start of a pass: the clock, the budget of a normal think, the
// repetition table, and in a normal think the draws by rule and the book.
// True when a book move has been played (the think is over).
bool FStartPass(CON* pcon) {
    pcon->fTimeout = 0;
    pcon->tmStart = TmNow();
    if (pcon->smode == smodeThink)
        VSetTime(pcon);
    pcon->rgste[0].ccmPv = 0;
    VSeedRepetitions(pcon);
    if (pcon->smode == smodeThink) {
        if (!fUci.load(std::memory_order_relaxed))  // a UCI interface judges the game
            VDrawCheck(pcon);
        if (!FLevelOn() && FBookMove(pcon))  // a level plays its own openings
            return true;
    }
    seqSearch++;
    pcon->cnode = 0;
    pcon->cnodePoll = cnodePOLL;
    if (pcon->lim.cnodes != 0 && pcon->lim.cnodes < pcon->cnodePoll)
        pcon->cnodePoll = pcon->lim.cnodes;  // a limit below one poll interval
    pcon->tmProgress = pcon->tmStart + tmPROGRESSFIRST;
    VSetUpLines(pcon);
    VLevelStartPass(pcon);
    return false;
}

// The limits that end the deepening after an iteration with score val
// (of the first line): the depth of "sd" or "go depth" (not in an
// analysis), and the mate of "go mate": one found in that many moves or
// fewer, or iterations enough to have found it.
bool FDeepEnough(const CON* pcon, VAL val) {
    const LIMITS& lim = pcon->lim;
    if ((pcon->smode == smodeThink || pcon->smode == smodePonder) && lim.plyDepth > 0 &&
        lim.plyDepth <= pcon->plyIter)
        return true;
    const int cmoveMate = lim.cmoveMate;
    return (cmoveMate > 0 && (val >= valMATE - (2 * cmoveMate - 1) || pcon->plyIter >= 2 * cmoveMate)) ||
           FLevelDeepEnough(pcon);
}

// One line searched to one depth: the root with the window, and again in
// full when the score falls outside it (a fail low is reported here, the
// root reported its fail high itself).
VAL ValSearchDepth(CON* pcon, VAL valAlpha, VAL valBeta, int plyDepth) {
    VAL val = ValSearchRoot(pcon, valAlpha, valBeta, plyDepth);
    if (!pcon->fAbort && !pcon->fTimeout && (val <= valAlpha || val >= valBeta)) {
        if (val <= valAlpha)
            VDumpPv(pcon, pcon->plyIter, val, pvkLOW);
        val = ValSearchRoot(pcon, -valINFINITY, valINFINITY, plyDepth);
    }
    return val;
}

// The root's variation from a line, and back.
void VLoadLine(CON* pcon, const PVL* ppvl) {
    STE* psteRoot = &pcon->rgste[0];
    for (int icm = 0; icm < ppvl->ccm; icm++)
        psteRoot->rgcmPv[icm] = ppvl->rgcm[icm];
    psteRoot->ccmPv = ppvl->ccm;
}

void VSaveLine(const CON* pcon, PVL* ppvl, VAL val) {
    const STE* psteRoot = &pcon->rgste[0];
    for (int icm = 0; icm < psteRoot->ccmPv; icm++)
        ppvl->rgcm[icm] = psteRoot->rgcmPv[icm];
    ppvl->ccm = psteRoot->ccmPv;
    ppvl->val = val;
}

void VCopyLine(PVL* ppvlTo, const PVL* ppvlFrom) {
    for (int icm = 0; icm < ppvlFrom->ccm; icm++)
        ppvlTo->rgcm[icm] = ppvlFrom->rgcm[icm];
    ppvlTo->ccm = ppvlFrom->ccm;
    ppvlTo->val = ppvlFrom->val;
}

// The lines of a completed depth, written together in order of score, and
// the index of the first of them. Each line is the best of the moves the
// lines before it left, so a later line scores above an earlier one only
// where the table made the search unstable; it is then written above it
// (equal scores keep their order), and the next depth searches the lines in
// their own order again. The root's list is generated whole for the
// notation: the last line's search left the earlier lines' moves out of it,
// and a move's SAN names its rivals.
int IpvlWriteLines(CON* pcon) {
    int rgipvl[cpvlMAX];
    for (int ipvl = 0; ipvl < pcon->cpvl; ipvl++) {
        int ipvlTo = ipvl;
        for (; ipvlTo > 0 && pcon->rgpvl[rgipvl[ipvlTo - 1]].val < pcon->rgpvl[ipvl].val; ipvlTo--)
            rgipvl[ipvlTo] = rgipvl[ipvlTo - 1];
        rgipvl[ipvlTo] = ipvl;
    }
    VGenLegalMoves(pcon, &pcon->rgste[0]);
    for (int ipvl = 0; ipvl < pcon->cpvl; ipvl++) {
        const PVL* ppvl = &pcon->rgpvl[rgipvl[ipvl]];
        VLoadLine(pcon, ppvl);
        VDumpLine(pcon, pcon->plyIter, ppvl->val, ipvl);
    }
    return rgipvl[0];
}

// Iterative deepening: iteration k searches the root at depth k - 1, and
// with several lines (MultiPV) searches it for the best move, then again
// without it for the next best, and so on. Each line is searched in a
// window around its own last score, and again in full when the score falls
// outside. False when a command aborted the search; else *pval is the score
// of the best line's last search, and the root's variation is that line's.
// With several lines, nothing of a depth is written until it is complete,
// and a search that ends in the middle of a depth answers with the line
// written first at the last depth it completed (the lines on the screen).
bool FDeepen(CON* pcon, VAL* pval) {
    PVL& pvlShown = pcon->pvlShown;  // that line, with several (4 KB: kept off the stack)
    pvlShown.ccm = 0;
    for (int plyDepth = 0;; plyDepth++) {
        pcon->plyIter = plyDepth + 1;
        for (int ipvl = 0; ipvl < pcon->cpvl; ipvl++) {
            pcon->ipvl = ipvl;
            PVL* ppvl = &pcon->rgpvl[ipvl];
            VLoadLine(pcon, ppvl);
            const bool fWindow = plyDepth > 0;
            const VAL val = ValSearchDepth(pcon, fWindow ? ppvl->val - valASPIRATION : -valINFINITY,
                                           fWindow ? ppvl->val + valASPIRATION : valINFINITY,
                                           plyDepth);
            if (pcon->fAbort || pcon->fTimeout) {
                // The line shown first; before any is shown, the first line
                // as far as it got (a later line leaves the first line of
                // this iteration, which is complete).
                const PVL* ppvlAnswer =
                    pvlShown.ccm > 0 ? &pvlShown : (ipvl > 0 ? &pcon->rgpvl[0] : nullptr);
                if (ppvlAnswer != nullptr)
                    VLoadLine(pcon, ppvlAnswer);
                *pval = ppvlAnswer != nullptr ? ppvlAnswer->val : val;
                pcon->ipvl = 0;
                return !pcon->fAbort;
            }
            VSaveLine(pcon, ppvl, val);
        }
        pcon->ipvl = 0;
        const PVL* ppvlBest = &pcon->rgpvl[0];
        if (pcon->cpvl > 1) {
            ppvlBest = &pcon->rgpvl[IpvlWriteLines(pcon)];
            VCopyLine(&pvlShown, ppvlBest);
        }
        VLoadLine(pcon, ppvlBest);
        const VAL val = ppvlBest->val;
        *pval = val;
        pcon->pvkLast = pvkPV;
        pcon->valLast = val;
        if (val == -valMATE || val == valMATE - 1 || FDeepEnough(pcon, val) ||
            pcon->plyIter >= plyITERMAX)
            return true;
    }
}

// The deepening of the engine thread, with the helper threads searching
// the same root beside it until it ends.
bool FDeepenWithHelpers(CON* pcon, VAL* pval) {
    VStartHelpers(pcon);
    const bool fDone = FDeepen(pcon, pval);
    VStopHelpers();
    return fDone;
}

// After the engine's move has been entered: answers a pending draw offer,
// or else resigns a hopeless position. True when the engine has resigned.
bool FResigned(CON* pcon, int coEngine) {
    if (pcon->fDrawOffered) {
        if (FAcceptDraw(pcon, &pcon->rgste[0]))
            VPrOfferDraw();
        pcon->fDrawOffered = 0;
        return false;
    }
    if (!FResign(pcon))
        return false;
    const int coOpp = coEngine ^ 1;
    char szResult[16];
    char szReason[32];
    std::snprintf(szResult, sizeof szResult, "%d-%d", coOpp ^ 1, coOpp);
    std::snprintf(szReason, sizeof szReason, "%s resigns", coEngine == coWHITE ? "White" : "Black");
    VPrSendResult(szResult, szReason);
    return true;
}

// Plays the first move of the root's variation, or reports the mate or
// stalemate when the root has none; then the game ends the move brings.
// True when the game goes on; szPonder is then the predicted reply, empty
// when there is none to ponder on.
bool FPlayMove(CON* pcon, VAL val, char* szPonder) {
    const STE* psteRoot = &pcon->rgste[0];
    const int coEngine = psteRoot->co;
    char szMove[8] = "";
    szPonder[0] = '\0';
    if (psteRoot->ccmPv > 0) {
        VCmToSz(&psteRoot->rgcmPv[0], szMove);
        if (psteRoot->ccmPv >= 2 && pcon->fPonder)
            VCmToSz(&psteRoot->rgcmPv[1], szPonder);
    }
    if (szMove[0] == '\0') {  // no legal move at the root
        if (pcon->fTimeout || pcon->valLast != -valMATE)
            VStalemate(coEngine);
        else
            VMates(coEngine ^ 1);
        return false;
    }
    if (!FAdvance(pcon, szMove)) {  // the game record is full
        VPrSendResult("1/2-1/2", "Game record full");
        return false;
    }
    if (FResigned(pcon, coEngine))
        return false;
    VAnnounceMove(pcon, szMove);
    if (!pcon->fTimeout && val == valMATE - 1) {
        VMates(coEngine);
        return false;
    }
    VDrawCheck(pcon);
    const int coOpp = coEngine ^ 1;
    if (!FAttacked(pcon, IsqKing(pcon, coOpp), coEngine)) {
        VGenLegalMoves(pcon, &pcon->rgste[0]);
        if (CcmOfSte(psteRoot) == 0)
            VStalemate(coOpp);
    }
    return true;
}

// Plays the predicted reply and announces it as the hint: the next pass
// ponders on the position after it. False when it could not be played.
bool FStartPonder(CON* pcon, const char* szPonder) {
    STE* psteRoot = &pcon->rgste[0];
    char szSan[16] = "";
    VGenMoves(pcon, psteRoot, 0);
    for (const CM* pcm = psteRoot->pcmFirst; pcm < (psteRoot + 1)->pcmFirst; pcm++) {
        char sz[8];
        VCmToSz(pcm, sz);
        if (std::strcmp(sz, szPonder) == 0) {
            SAN san;
            VCmToSan(pcon, psteRoot, pcm, &san);
            VSanToSz(&san, szSan);
            break;
        }
    }
    if (!FAdvance(pcon, szPonder))
        return false;
    std::snprintf(pcon->szPonder, sizeof pcon->szPonder, "%s", szPonder);
    if (pcon->fPost)
        VPrSendHint(szSan);
    pcon->smode = smodePonder;
    return true;
}

}  // namespace

void VThink(CON* pcon, int tmUs, int tmThem) {
    if (pcon->fLowPriority)
        VLowPriority();
    VSetThinkLimits(pcon, tmUs, tmThem);
    pcon->fAbort = 0;
    pcon->smode = tmUs == tmANALYZE ? smodeAnalyze : smodeThink;

    for (;;) {  // one pass
        if (FStartPass(pcon)) {
            pcon->smode = smodeIdle;
            return;
        }
        VAL val;
        if (!FDeepenWithHelpers(pcon, &val) || pcon->smode != smodeThink) {
            VEndWithoutMove(pcon);
            return;
        }
        VTakeUnscoredMove(pcon);
        if (!FLevelMove(pcon, &val)) {  // a command came while it waited to reply
            VEndWithoutMove(pcon);
            return;
        }
        char szPonder[8];
        if (!FPlayMove(pcon, val, szPonder) || szPonder[0] == '\0' ||
            !FStartPonder(pcon, szPonder)) {
            pcon->smode = smodeIdle;
            return;
        }
        // Between the engine's move and the pondering: the table and book
        // changes the think kept take effect now, not after the opponent's move.
        VPrApplyKeptSettings(pcon);
    }
}

void VThinkUci(CON* pcon) {
    if (pcon->fLowPriority)
        VLowPriority();
    pcon->fAbort = 0;
    pcon->smode = pcon->lim.fPonder ? smodePonder : (pcon->lim.fInfinite ? smodeAnalyze : smodeThink);
    if (FStartPass(pcon)) {  // the book has answered
        pcon->smode = smodeIdle;
        return;
    }
    VAL val;
    if (FDeepenWithHelpers(pcon, &val) && !pcon->fTimeout && pcon->smode != smodeThink)
        VAwaitEndOfSearch(pcon);
    VTakeUnscoredMove(pcon);
    FLevelMove(pcon, &val);
    const STE* psteRoot = &pcon->rgste[0];
    char szMove[8] = "";
    char szPonder[8] = "";
    if (psteRoot->ccmPv > 0)
        VCmToSz(&psteRoot->rgcmPv[0], szMove);
    if (psteRoot->ccmPv > 1)
        VCmToSz(&psteRoot->rgcmPv[1], szPonder);
    // No legal move: the score of the game's end (mated or stalemate).
    if (szMove[0] == '\0' && CcmOfSte(psteRoot) == 0)
        VDumpPv(pcon, 0, psteRoot->fInCheck ? -valMATE : 0, pvkPV);
    VReportTotals(pcon);
    VPrSendMove(szMove, szPonder);
    pcon->smode = smodeIdle;
}

void VSearchHelper(CON* pcon) {
    if (pcon->fLowPriority)
        VLowPriority();
    VAL val;
    FDeepen(pcon, &val);
}
