// search.cpp: the main alpha-beta search (fail-hard, full window at every
// node, null move, check extension, two-entry transposition table,
// repetition table, the move picker of picker.h) and the capture-only
// quiescence search below it. Every cnodePOLL nodes (of either search) the
// search looks for a command from the front end and checks the clock.
#include "engine_thread/ethread.h"
#include "eval/eval.h"
#include "position/legal.h"
#include "position/makemove.h"
#include "position/tables.h"
#include "search/picker.h"
#include "search/rep.h"
#include "search/search.h"

namespace {

// Guards for lines that would run off the state stack or the move stack
// (long check-extension or capture sequences). They never act in a search
// that stays inside the stacks, so they change no result there: near the
// end the main search hands over to the quiescence search, and the
// quiescence search stops at its stand-pat score.
constexpr int plySEARCHMAX = csteMAX - 8;
constexpr int plyQUIESCEMAX = csteMAX - 2;

// The table may cut a node off from this ply on: never the root's replies.
constexpr int plyCUTOFFMIN = 2;

// The null move: the reduction of its search, and the most non-pawn
// material (a lone rook) with which it is not tried, for fear of zugzwang.
constexpr int plyNULLREDUCTION = 3;
constexpr VAL valNULLMATMIN = rgvalMat[pcROOK];

// The least depth at which a search that other threads share puts moves
// off (ValSearchMovesShared): the subtrees below it are too small to repay
// the bookkeeping.
constexpr int plyDEFERMIN = 3;

// When the clock runs out while the root has failed high or low, the search
// still ends at once when the score is clear either way: more than a minor
// piece down, or a rook or more up. Otherwise it goes on with the reserve,
// half of it at a time while the reserve is at least tmEXTRASTEP.
constexpr VAL valCLOCKLOST = -rgvalMat[pcKNIGHT];
constexpr VAL valCLOCKWON = rgvalMat[pcROOK];
constexpr TM tmEXTRASTEP = 1000;

inline bool FStackRoom(CON* pcon, const STE* pste) {
    return pste->pcmFirst + ccmROOM <= pcon->rgcm.data() + ccmSTACK;
}

inline bool FSameCm(const CM& cmA, const CM& cmB) {
    return cmA.isqFrom == cmB.isqFrom && cmA.isqTo == cmB.isqTo && cmA.iOrder == cmB.iOrder &&
           cmA.cmf == cmB.cmf;
}

// The clock test of the poll: ends the search when the budget is used up,
// stretching it from the reserve while the root has not settled.
void VCheckClock(CON* pcon) {
    const TM tmNow = TmNow();
    if (static_cast<std::int32_t>(tmNow - pcon->tmEnd) < 0)
        return;
    if (pcon->pvkLast == pvkPV || pcon->valLast < valCLOCKLOST || pcon->valLast >= valCLOCKWON) {
        pcon->fTimeout = 1;
        return;
    }
    if (pcon->tmExtra >= tmEXTRASTEP) {
        const TM tmAdd = pcon->tmExtra / 2;
        pcon->tmEnd += tmAdd;
        pcon->tmExtra -= tmAdd;
    } else {
        pcon->tmEnd += pcon->tmExtra;
        pcon->tmExtra = 0;
    }
    if (static_cast<std::int32_t>(tmNow - pcon->tmEnd) >= 0)
        pcon->fTimeout = 1;
}

// The clock test of the first iteration. Once a root move has a score the
// clock ends the iteration as it ends any other (that move is played). Until
// then only the whole budget, reserve included, ends it, and the think
// driver plays the move being searched: in a position crowded enough (some
// thirty queens) the search of the first root move alone can outlast any
// clock. An ordinary first iteration ends long before either.
void VCheckClockFirstIteration(CON* pcon) {
    if (pcon->rgste[0].ccmPv > 0 || pcon->ipvl > 0) {  // a line after the first: the first has one
        VCheckClock(pcon);
        return;
    }
    const TM tmLast = pcon->tmEnd + pcon->tmExtra;
    if (static_cast<std::int32_t>(TmNow() - tmLast) >= 0)
        pcon->fTimeout = 1;
}

// The poll: a command from the front end, the progress report, the node
// limit and, in a normal think, the clock. A search with a node limit polls
// when it reaches it, and ends there (not at the root's own node, before
// the root has its moves: a search always has a move to play).
//
// A helper thread's poll only counts and looks for its stop. The node limit
// counts the helpers' nodes too, as they were at their last polls.
void VPoll(CON* pcon) {
    pcon->cnodePoll = pcon->cnode + cnodePOLL;
    if (pcon->ithread != 0) {
        VPollHelper(pcon);
        return;
    }
    VPollEngine(pcon);
    VReportProgress(pcon);
    const std::uint64_t cnodeMax = pcon->lim.cnodes;
    if (cnodeMax != 0) {
        const std::uint64_t cnode = CnodeOfSearch(pcon);
        if (cnode >= cnodeMax && pcon->cnode > 1)
            pcon->fTimeout = 1;
        else if (pcon->cnodePoll > pcon->cnode + (cnodeMax - cnode))
            pcon->cnodePoll = pcon->cnode + (cnodeMax - cnode);
    }
    if (pcon->smode == smodeThink) {
        if (pcon->plyIter == 1)
            VCheckClockFirstIteration(pcon);
        else if (FTimed(pcon->lim))
            VCheckClock(pcon);
    }
}

// Counts a node; every cnodePOLL nodes polls.
inline void VCountNode(CON* pcon) {
    if (++pcon->cnode >= pcon->cnodePoll)
        VPoll(pcon);
}

// The main search, in two forms: one for a search of its own (fShared
// false: today's search, with nothing of the threads in it) and one for a
// search that other threads share (ValSearchMovesShared). ValSearch chooses
// at the root.
template <bool fShared>
VAL ValSearchT(CON* pcon, STE* pste);

template <bool fShared>
inline VAL ValSearchChild(CON* pcon, STE* psteNext) {
    return psteNext->plyDepth < 0 ? ValSearchQ(pcon, psteNext) : ValSearchT<fShared>(pcon, psteNext);
}

// The null move: the other side moves twice. A score still at or above beta
// after a reduced search is taken as a cut-off. Not tried in check, with too
// little material, at depth 0, or right after another null move.
template <bool fShared>
inline bool FNullMoveCutoff(CON* pcon, STE* pste) {
    if (pste->fInCheck || pste->valMatUs <= valNULLMATMIN || pste->plyDepth <= 0 || pste->fNull)
        return false;
    STE* psteNext = pste + 1;
    VMakeNullMoveInline(pcon, pste);
    psteNext->plyDepth = pste->plyDepth - plyNULLREDUCTION;
    if (psteNext->plyDepth >= 0)
        VPrefetchHashe(psteNext->hashk);
    psteNext->valAlpha = -pste->valBeta;
    psteNext->valBeta = 1 - pste->valBeta;
    const VAL val = -ValSearchChild<fShared>(pcon, psteNext);
    VUnmakeNullMoveInline(pcon, pste);
    return val >= pste->valBeta;
}

inline bool FSameMoveText(const CM& cmA, const CM& cmB) {
    return cmA.isqFrom == cmB.isqFrom && cmA.isqTo == cmB.isqTo &&
           (cmA.cmf & cmfPROMOTE) == (cmB.cmf & cmfPROMOTE);
}

}  // namespace

bool FRootMoveAsked(const CON* pcon, const CM& cm) {
    const LIMITS& lim = pcon->lim;
    bool fAsked = lim.ccmRootOnly == 0;
    for (int icm = 0; icm < lim.ccmRootOnly && !fAsked; icm++)
        fAsked = FSameMoveText(cm, lim.rgcmRootOnly[icm]);
    return fAsked;
}

void VKeepRootMoves(CON* pcon, STE* pste) {
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    CM* pcmKept = pste->pcmFirst;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        bool fKeep = FRootMoveAsked(pcon, *pcm);
        for (int ipvl = 0; ipvl < pcon->ipvl && fKeep; ipvl++)
            fKeep = !FSameMoveText(*pcm, pcon->rgpvl[ipvl].rgcm[0]);
        if (fKeep)
            *pcmKept++ = *pcm;
    }
    (pste + 1)->pcmFirst = pcmKept;
}

namespace {

// The root's moves are the legal ones, so that every position below the root
// is legal (position/legal.h). A search limited to some root moves, or one of
// several lines after the first, leaves the others out.
inline void VGenRootMoves(CON* pcon, STE* pste) {
    VGenLegalMoves(pcon, pste);
    if (pcon->lim.ccmRootOnly > 0 || pcon->ipvl > 0)
        VKeepRootMoves(pcon, pste);
    pcon->ccmRoot = CcmOfSte(pste);
}

// The root move being searched, by number and SAN, for the status command.
inline void VNoteRootMove(CON* pcon, STE* pste, const CM* pcm, int icm) {
    pcon->icmRoot = icm;
    SAN san;
    VCmToSan(pcon, pste, pcm, &san);
    VSanToSz(&san, pcon->szCmRoot);
}

// Makes a pseudo-legal move of an inner node; when it leaves the mover's
// own king attacked, takes it back and returns false.
inline bool FMakeLegal(CON* pcon, STE* pste, const CM* pcm, int co) {
    VMakeMoveInline(pcon, pste, pcm);
    if (!FLeavesKingAttacked(pcon, pcm, co))
        return true;
    VUnmakeMoveInline(pcon, pste, pcm);
    return false;
}

// The next entry's check flag, depth and window after a move: a move that
// gives check keeps the depth (the check extension, without limit).
inline void VSetUpChild(CON* pcon, STE* pste, const CM* pcm, int co, bool fLegalBefore) {
    STE* psteNext = pste + 1;
    if (FGivesCheck(pcon, pcm, co, fLegalBefore)) {
        psteNext->fInCheck = 1;
        psteNext->plyDepth = pste->plyDepth;
    } else {
        psteNext->fInCheck = 0;
        psteNext->plyDepth = pste->plyDepth - 1;
    }
    psteNext->valAlpha = -pste->valBeta;
    psteNext->valBeta = -pste->valAlpha;
}

// A move at or above beta. At the root it becomes the variation (unless it
// leads it already) and is reported as a fail high.
inline VAL ValCutoff(CON* pcon, STE* pste, const CM* pcm, VAL val, bool fRoot) {
    if (fRoot) {
        if (pste->ccmPv < 1 || !FSameCm(*pcm, pste->rgcmPv[0])) {
            pste->rgcmPv[0] = *pcm;
            pste->ccmPv = 1;
        }
        VDumpPv(pcon, pcon->plyIter, val, pvkHIGH);
    }
    VStoreHashe(pcon, pste, pste->valBeta, hbfLOWER, pcm);
    return pste->valBeta;
}

// A new best move inside the window: the variation is the move followed by
// the next entry's variation.
inline void VNewBest(CON* pcon, STE* pste, const CM* pcm, VAL val, bool fRoot) {
    const STE* psteNext = pste + 1;
    pste->rgcmPv[0] = *pcm;
    const int ccmChild = psteNext->ccmPv;
    for (int icmPv = 0; icmPv < ccmChild; icmPv++)
        pste->rgcmPv[icmPv + 1] = psteNext->rgcmPv[icmPv];
    pste->ccmPv = ccmChild + 1;
    pste->valAlpha = val;
    if (fRoot)
        VDumpPv(pcon, pcon->plyIter, val, pvkPV);
}

// The end of a node whose moves have all been searched: the result goes to
// the table; without a legal move the node is mate or stalemate.
inline VAL ValEndOfNode(CON* pcon, STE* pste, bool fLegal, const CM* pcmBest, int hbfKind) {
    if (fLegal) {
        VStoreHashe(pcon, pste, pste->valAlpha, hbfKind, pcmBest);
        return pste->valAlpha;
    }
    pste->ccmPv = 0;
    if (pste->fInCheck) {
        const VAL val = PlyOfSte(pcon, pste) - valMATE;
        VStoreHashe(pcon, pste, val, hbfEXACT, nullptr);
        return val;
    }
    VStoreHashe(pcon, pste, 0, hbfEXACT, nullptr);
    return 0;
}

// The move loop: the picker's moves, each made, searched and taken back,
// until one cuts off. *pgnote is the list's note from its generation.
template <bool fShared>
inline VAL ValSearchMoves(CON* pcon, STE* pste, bool fRoot, GENNOTE* pgnote) {
    const int co = pste->co;
    const bool fLegalBefore = !fRoot || FLegalPosition(pcon, pste);  // inner nodes are legal
    bool fLegal = false;
    const CM* pcmBest = nullptr;
    int hbfKind = hbfUPPER;
    // In check, most pseudo-legal moves are passed over without being made.
    const BB bbEvasions = pste->fInCheck ? BbEvasions(pcon, co) : ~BB{0};
    const int isqKing = IsqKing(pcon, co);
    PICKER pick;
    for (CM* pcm = PcmFirstPick(&pick, pcon, pste, pgnote); pcm; pcm = PcmNextPick(&pick, pcon, pste)) {
        if (fRoot) {
            VNoteRootMove(pcon, pste, pcm, static_cast<int>(pcm - pste->pcmFirst));
            VMakeMoveInline(pcon, pste, pcm);
        } else {
            if (!FMayEvade(pcm, bbEvasions, isqKing) || !FMakeLegal(pcon, pste, pcm, co))
                continue;
            if (pste->plyFifty >= plyFIFTY) {  // a draw, now that a legal move exists
                pste->ccmPv = 0;
                VUnmakeMoveInline(pcon, pste, pcm);
                return 0;
            }
        }
        VSetUpChild(pcon, pste, pcm, co, fLegalBefore);
        const VAL val = -ValSearchChild<fShared>(pcon, pste + 1);
        VUnmakeMoveInline(pcon, pste, pcm);
        if (pcon->fAbort | pcon->fTimeout)
            return 0;
        fLegal = true;
        if (val <= pste->valAlpha)
            continue;
        if (val >= pste->valBeta)
            return ValCutoff(pcon, pste, pcm, val, fRoot);
        VNewBest(pcon, pste, pcm, val, fRoot);
        pcmBest = pcm;
        hbfKind = hbfEXACT;
    }
    return ValEndOfNode(pcon, pste, fLegal, pcmBest, hbfKind);
}

// The move loop of an inner node at depth plyDEFERMIN or more in a search
// that other threads share: a move after the node's first whose position
// another thread is searching is put off (FBusy) until the other moves have
// been searched, and each position searched is marked so meanwhile. The
// moves are searched as ValSearchMoves searches them, in another order.
[[gnu::noinline]] VAL ValSearchMovesShared(CON* pcon, STE* pste, GENNOTE* pgnote) {
    const int co = pste->co;
    bool fLegal = false;
    const CM* pcmBest = nullptr;
    int hbfKind = hbfUPPER;
    const BB bbEvasions = pste->fInCheck ? BbEvasions(pcon, co) : ~BB{0};
    const int isqKing = IsqKing(pcon, co);
    VAL valReturn = 0;
    // One move: 0 go on, 1 the node returns valReturn, 2 the move is put off.
    auto IMove = [&](CM* pcm, bool fMayDefer) -> int {
        if (!FMayEvade(pcm, bbEvasions, isqKing) || !FMakeLegal(pcon, pste, pcm, co))
            return 0;
        if (pste->plyFifty >= plyFIFTY) {
            pste->ccmPv = 0;
            VUnmakeMoveInline(pcon, pste, pcm);
            valReturn = 0;
            return 1;
        }
        const HASHK hashkChild = (pste + 1)->hashk;
        if (fMayDefer && fLegal && FBusy(hashkChild)) {
            VUnmakeMoveInline(pcon, pste, pcm);
            return 2;
        }
        VSetUpChild(pcon, pste, pcm, co, true);
        VMarkBusy(hashkChild);
        const VAL val = -ValSearchChild<true>(pcon, pste + 1);
        VUnmarkBusy(hashkChild);
        VUnmakeMoveInline(pcon, pste, pcm);
        valReturn = 0;
        if (pcon->fAbort | pcon->fTimeout)
            return 1;
        fLegal = true;
        if (val <= pste->valAlpha)
            return 0;
        if (val >= pste->valBeta) {
            valReturn = ValCutoff(pcon, pste, pcm, val, false);
            return 1;
        }
        VNewBest(pcon, pste, pcm, val, false);
        pcmBest = pcm;
        hbfKind = hbfEXACT;
        return 0;
    };
    std::uint16_t rgicmDeferred[ccmROOM];
    int ccmDeferred = 0;
    PICKER pick;
    for (CM* pcm = PcmFirstPick(&pick, pcon, pste, pgnote); pcm; pcm = PcmNextPick(&pick, pcon, pste)) {
        const int imove = IMove(pcm, true);
        if (imove == 1)
            return valReturn;
        if (imove == 2)
            rgicmDeferred[ccmDeferred++] = static_cast<std::uint16_t>(pcm - pste->pcmFirst);
    }
    for (int icm = 0; icm < ccmDeferred; icm++) {
        if (IMove(pste->pcmFirst + rgicmDeferred[icm], false) == 1)
            return valReturn;
    }
    return ValEndOfNode(pcon, pste, fLegal, pcmBest, hbfKind);
}

// A node after its repetition test and table probe: the null move, the
// moves, and the end of the node. Its key is in the repetition table
// throughout, and ValSearch takes it out on return.
template <bool fShared>
inline VAL ValSearchNode(CON* pcon, STE* pste, bool fRoot) {
    GENNOTE gnote;
    if (fRoot) {
        VGenRootMoves(pcon, pste);
        gnote = GnoteOfScan(pste->pcmFirst, (pste + 1)->pcmFirst);
    } else {
        if (FNullMoveCutoff<fShared>(pcon, pste))
            return pste->valBeta;
        VGenAllMovesNoted(pcon, pste, &gnote);
    }
    if constexpr (fShared) {
        if (!fRoot && pste->plyDepth >= plyDEFERMIN)
            return ValSearchMovesShared(pcon, pste, &gnote);
    }
    return ValSearchMoves<fShared>(pcon, pste, fRoot, &gnote);
}

}  // namespace

VAL ValSearchQ(CON* pcon, STE* pste) {
    // The capture search polls and stops like the main search: in a set-up
    // position crowded with pieces (a dozen queens a side) its sequences
    // alone can run for hours, and the engine must still take commands.
    VCountNode(pcon);
    pste->ccmPv = 0;
    if (pcon->fAbort | pcon->fTimeout)
        return 0;
    const VAL valStand = ValEval(pcon, pste);
    if (valStand >= pste->valBeta)
        return pste->valBeta;
    if (valStand > pste->valAlpha)
        pste->valAlpha = valStand;
    if (PlyOfSte(pcon, pste) >= plyQUIESCEMAX || !FStackRoom(pcon, pste))
        return pste->valAlpha;
    VGenMoves(pcon, pste, 1);
    CM* pcm = pste->pcmFirst;
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    STE* psteNext = pste + 1;
    // The first icmSELECTED captures are chosen by key as they come. The
    // picker's work has no use here: the capture generator writes no note,
    // every capture is keyed, and the children probe no table.
    for (int icm = 0; pcm < pcmEnd; pcm++, icm++) {
        if (icm < icmSELECTED)
            VSelectBest(pcm, pcmEnd);
        // Such a child returns its beta, this node's alpha: no better.
        if (FStandsPatAfterCapture(pcon, pste, pcm)) {
            VCountNode(pcon);
            if (pcon->fAbort | pcon->fTimeout)
                return 0;
            continue;
        }
        VMakeMoveInline(pcon, pste, pcm);
        psteNext->valAlpha = -pste->valBeta;
        psteNext->valBeta = -pste->valAlpha;
        const VAL val = -ValSearchQ(pcon, psteNext);
        VUnmakeMoveInline(pcon, pste, pcm);
        if (pcon->fAbort | pcon->fTimeout)
            return 0;
        if (val >= pste->valBeta)
            return pste->valBeta;
        if (val > pste->valAlpha)
            pste->valAlpha = val;
    }
    return pste->valAlpha;
}

namespace {

template <bool fShared>
VAL ValSearchT(CON* pcon, STE* pste) {
    VCountNode(pcon);
    if (pcon->fAbort | pcon->fTimeout)
        return 0;

    const int ply = PlyOfSte(pcon, pste);
    const bool fRoot = ply == 0;
    if (!fRoot && (ply >= plySEARCHMAX || !FStackRoom(pcon, pste)))
        return ValSearchQ(pcon, pste);

    const HASHK hashk = pste->hashk;
    if (!fRoot && FRepFind(pcon, hashk)) {
        pste->ccmPv = 0;
        return 0;
    }
    VAL valHash;
    constexpr auto FProbe = fShared ? FProbeHasheShared : FProbeHashe;
    if (FProbe(pcon, pste, ply >= plyCUTOFFMIN, &valHash)) {
        pste->ccmPv = 0;
        return valHash;
    }
    // The node's key is on the line from here on; this is the one way out
    // of the node after it has been entered, and it takes the key out again.
    const bool fInRep = FRepInsert(pcon, hashk);
    const VAL val = ValSearchNode<fShared>(pcon, pste, fRoot);
    if (fInRep)
        VRepRemove(pcon, hashk);
    return val;
}

}  // namespace

VAL ValSearch(CON* pcon, STE* pste) {
    return pcon->fSharedSearch ? ValSearchT<true>(pcon, pste) : ValSearchT<false>(pcon, pste);
}
