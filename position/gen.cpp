// gen.cpp: pseudo-legal and legal move generation. Moves are written straight
// into the shared move stack with their ordering keys, pieces in list order.
#include <bit>
#include <cstddef>
#include <iterator>
#include <utility>

#include "position/legal.h"
#include "position/position.h"
#include "position/tables.h"

namespace {

inline CM* PcmEmit(CM* pcm, int isqFrom, int isqTo, std::int32_t iOrder, std::uint32_t cmf) {
    pcm->isqFrom = isqFrom;
    pcm->isqTo = isqTo;
    pcm->iOrder = iOrder;
    pcm->cmf = cmf;
    return pcm + 1;
}

// A move with a non-zero key, written by the full generator and noted.
inline CM* PcmEmitKeyed(CM* pcm, int isqFrom, int isqTo, std::int32_t iOrder, std::uint32_t cmf,
                        GENNOTE* pgnote) {
    pgnote->ccmKeyed++;
    if (iOrder > pgnote->iorderBest) {
        pgnote->iorderBest = iOrder;
        pgnote->pcmBest = pcm;
    }
    return PcmEmit(pcm, isqFrom, isqTo, iOrder, cmf);
}

// Rank 8 or rank 1.
inline bool FPromotionRank(int isq) { return isq >= isqA8 || isq <= isqH1; }

// Rank 2 or below for White, rank 7 or above for Black: a pawn there has not
// moved and may step two squares.
inline bool FPawnStart(int isq, int co) { return co == coWHITE ? isq <= isqH2 : isq >= isqA7; }

inline CM* PcmGenPawn(const CON* pcon, const STE* pste, const PI* ppi, int co, CM* pcm,
                      GENNOTE* pgnote) {
    const int isq = ppi->isq;
    const int dsqPush = DsqPawn(co);
    for (int dsq : rgdsqPawnCapture[co]) {
        const int isqTo = isq + dsq;
        if (!FIsqOnBoard(isqTo))
            continue;
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim != nullptr) {
            if (ppiVictim->co == co)
                continue;
            const std::int32_t iOrder = IorderCapture(ppiVictim->val, pcPAWN);
            if (FPromotionRank(isqTo)) {
                for (int pc = pcQUEEN; pc >= pcKNIGHT; pc--)
                    pcm = PcmEmitKeyed(pcm, isq, isqTo, iOrder, cmfCAPTURE | pc, pgnote);
            } else {
                pcm = PcmEmitKeyed(pcm, isq, isqTo, iOrder, cmfCAPTURE, pgnote);
            }
        } else if (isqTo == pste->isqEp) {
            pcm = PcmEmitKeyed(pcm, isq, isqTo, IorderCapture(rgvalPc[pcPAWN], pcPAWN),
                               cmfCAPTURE | cmfEP, pgnote);
        }
    }
    const int isqTo = isq + dsqPush;
    if (pcon->rgsq[isqTo].ppi != nullptr)
        return pcm;
    if (FPromotionRank(isqTo)) {
        pcm = PcmEmitKeyed(pcm, isq, isqTo, iorderQUEEN, pcQUEEN, pgnote);
        for (int pc = pcROOK; pc >= pcKNIGHT; pc--)
            pcm = PcmEmit(pcm, isq, isqTo, 0, pc);
        return pcm;
    }
    pcm = PcmEmit(pcm, isq, isqTo, 0, 0);
    if (FPawnStart(isq, co) && pcon->rgsq[isqTo + dsqPush].ppi == nullptr)
        pcm = PcmEmit(pcm, isq, isqTo + dsqPush, 0, cmfPAWN2);
    return pcm;
}

// One step of a knight or a king, and one ray of a slider: the direction is
// a constant, so every step's board test folds into the code.
template <int dsq>
inline CM* PcmGenStep(const CON* pcon, int isq, int co, int pc, CM* pcm, GENNOTE* pgnote) {
    const int isqTo = isq + dsq;
    if (!FIsqOnBoard(isqTo))
        return pcm;
    const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
    if (ppiVictim == nullptr)
        return PcmEmit(pcm, isq, isqTo, 0, 0);
    if (ppiVictim->co != co)
        return PcmEmitKeyed(pcm, isq, isqTo, IorderCapture(ppiVictim->val, pc), cmfCAPTURE, pgnote);
    return pcm;
}

template <int dsq>
inline CM* PcmGenRay(const CON* pcon, int isq, int co, int pc, CM* pcm, GENNOTE* pgnote) {
    for (int isqTo = isq + dsq; FIsqOnBoard(isqTo); isqTo += dsq) {
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim == nullptr) {
            pcm = PcmEmit(pcm, isq, isqTo, 0, 0);
            continue;
        }
        if (ppiVictim->co != co)
            pcm = PcmEmitKeyed(pcm, isq, isqTo, IorderCapture(ppiVictim->val, pc), cmfCAPTURE,
                               pgnote);
        break;
    }
    return pcm;
}

// The steps or rays of a piece in the order of its direction list (of
// tables.h, without the list's closing 0), each direction a constant. The
// piece's square and kind are read once: a move written to the stack could
// otherwise be taken to change them.
template <const auto& rgdsq, std::size_t... idsq>
inline CM* PcmGenStepsOf(const CON* pcon, const PI* ppi, int co, CM* pcm, GENNOTE* pgnote,
                         std::index_sequence<idsq...>) {
    const int isq = ppi->isq;
    const int pc = ppi->pc;
    ((pcm = PcmGenStep<rgdsq[idsq]>(pcon, isq, co, pc, pcm, pgnote)), ...);
    return pcm;
}

template <const auto& rgdsq, std::size_t... idsq>
inline CM* PcmGenSlidesOf(const CON* pcon, const PI* ppi, int co, CM* pcm, GENNOTE* pgnote,
                          std::index_sequence<idsq...>) {
    const int isq = ppi->isq;
    const int pc = ppi->pc;
    ((pcm = PcmGenRay<rgdsq[idsq]>(pcon, isq, co, pc, pcm, pgnote)), ...);
    return pcm;
}

template <const auto& rgdsq>
using IDSQS = std::make_index_sequence<std::size(rgdsq) - 1>;

template <const auto& rgdsq>
inline CM* PcmGenSteps(const CON* pcon, const PI* ppi, int co, CM* pcm, GENNOTE* pgnote) {
    return PcmGenStepsOf<rgdsq>(pcon, ppi, co, pcm, pgnote, IDSQS<rgdsq>{});
}

template <const auto& rgdsq>
inline CM* PcmGenSlides(const CON* pcon, const PI* ppi, int co, CM* pcm, GENNOTE* pgnote) {
    return PcmGenSlidesOf<rgdsq>(pcon, ppi, co, pcm, pgnote, IDSQS<rgdsq>{});
}

struct CASTLE {
    int cf;
    int isqSafe;   // must be empty and not attacked
    int isqEmpty;  // must be empty
    int isqTo;     // king's target, must be empty
};
inline constexpr CASTLE rgcastle[2][2] = {
    {{cfE1G1, isqF1, isqG1, isqG1}, {cfE1C1, isqD1, isqB1, isqC1}},
    {{cfE8G8, isqF8, isqG8, isqG8}, {cfE8C8, isqD8, isqB8, isqC8}},
};

CM* PcmGenCastling(const CON* pcon, const STE* pste, const PI* ppi, int co, CM* pcm) {
    for (const CASTLE& castle : rgcastle[co]) {
        if ((pste->cf & castle.cf) == 0)
            continue;
        if (pcon->rgsq[castle.isqSafe].ppi != nullptr || pcon->rgsq[castle.isqEmpty].ppi != nullptr ||
            pcon->rgsq[castle.isqTo].ppi != nullptr)
            continue;
        if (FAttackedNow(pcon, castle.isqSafe, co ^ 1))
            continue;
        pcm = PcmEmit(pcm, ppi->isq, castle.isqTo, 0, cmfCASTLE);
    }
    return pcm;
}


// The capture along one line of a slider, found from the board's square
// sets instead of a walk: the line's first piece, when it is theirs.
template <int dsq>
inline CM* PcmGenLineCapture(const CON* pcon, int isq, int pc, BB bbThem, BB bbAll, CM* pcm) {
    const BB bbLine = rgbbLines[IdsqQueen(dsq)][IbitIsq(isq)];
    if ((bbLine & bbThem) == 0)
        return pcm;
    const int ibitFirst = IbitNearest(bbLine & bbAll, dsq > 0);
    if (((bbThem >> ibitFirst) & 1) == 0)
        return pcm;
    const int isqTo = IsqIbit(ibitFirst);
    return PcmEmit(pcm, isq, isqTo, IorderCapture(pcon->rgsq[isqTo].ppi->val, pc), cmfCAPTURE);
}

template <const auto& rgdsq, std::size_t... idsq>
inline CM* PcmGenSlideCapturesOf(const CON* pcon, const PI* ppi, BB bbThem, BB bbAll, CM* pcm,
                                 std::index_sequence<idsq...>) {
    const int isq = ppi->isq;
    const int pc = ppi->pc;
    ((pcm = PcmGenLineCapture<rgdsq[idsq]>(pcon, isq, pc, bbThem, bbAll, pcm)), ...);
    return pcm;
}

template <const auto& rgdsq>
inline CM* PcmGenSlideCaptures(const CON* pcon, const PI* ppi, BB bbThem, BB bbAll, CM* pcm) {
    return PcmGenSlideCapturesOf<rgdsq>(pcon, ppi, bbThem, bbAll, pcm, IDSQS<rgdsq>{});
}

// The captures of a knight or a king from the set of its targets that hold
// their pieces, turned so that the piece's own square is bit 0: a step's
// target is then a fixed bit (a set of steps only holds squares on the
// board, and no two steps of a list meet modulo 64). Those bits gathered in
// the order of the direction list give a mask of directions whose walk, in
// that order, emits the captures with a branch per capture, not per step.
template <const auto& rgdsq, std::size_t... idsq>
inline std::uint32_t BfDirsOfTurned(BB bbTurned, std::index_sequence<idsq...>) {
    return ((std::uint32_t((bbTurned >> IbitTurned(rgdsq[idsq])) & 1) << idsq) | ...);
}

template <const auto& rgdsq, const RGBBSQ& rgbbSteps>
inline CM* PcmGenStepCaptures(const CON* pcon, const PI* ppi, BB bbThem, CM* pcm) {
    const int isq = ppi->isq;
    const int ibit = IbitIsq(isq);
    const BB bbTurned = std::rotr(rgbbSteps[ibit] & bbThem, ibit);
    const int pc = ppi->pc;
    for (std::uint32_t bfDir = BfDirsOfTurned<rgdsq>(bbTurned, IDSQS<rgdsq>{}); bfDir != 0;
         bfDir &= bfDir - 1) {
        const int isqTo = isq + rgdsq[std::countr_zero(bfDir)];
        pcm = PcmEmit(pcm, isq, isqTo, IorderCapture(pcon->rgsq[isqTo].ppi->val, pc), cmfCAPTURE);
    }
    return pcm;
}

// A pawn's captures from the set of its two targets that hold their pieces
// or are the en-passant square, turned as for the steps above. An empty
// target is the en-passant square (a set-up position may put a piece of
// theirs on that square: it is then taken as any other).
template <int dsq>
inline CM* PcmGenPawnCapture(const CON* pcon, int isq, BB bbTurned, CM* pcm) {
    if (((bbTurned >> IbitTurned(dsq)) & 1) == 0)
        return pcm;
    const int isqTo = isq + dsq;
    const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
    if (ppiVictim == nullptr)
        return PcmEmit(pcm, isq, isqTo, IorderCapture(rgvalPc[pcPAWN], pcPAWN), cmfCAPTURE | cmfEP);
    const std::int32_t iOrder = IorderCapture(ppiVictim->val, pcPAWN);
    if (!FPromotionRank(isqTo))
        return PcmEmit(pcm, isq, isqTo, iOrder, cmfCAPTURE);
    for (int pc = pcQUEEN; pc >= pcKNIGHT; pc--)
        pcm = PcmEmit(pcm, isq, isqTo, iOrder, cmfCAPTURE | pc);
    return pcm;
}

template <int co>
inline CM* PcmGenPawnCaptures(const CON* pcon, const PI* ppi, BB bbPawnTargets, CM* pcm) {
    const int isq = ppi->isq;
    const int ibit = IbitIsq(isq);
    const BB bbTurned = std::rotr(rgbbPawnCaptures[co][ibit] & bbPawnTargets, ibit);
    pcm = PcmGenPawnCapture<rgdsqPawnCapture[co][0]>(pcon, isq, bbTurned, pcm);
    return PcmGenPawnCapture<rgdsqPawnCapture[co][1]>(pcon, isq, bbTurned, pcm);
}

// The squares from which a pawn of colour co would take on one of bbTargets:
// each target one step back along either capture direction, where that step
// does not cross the board's edge.
inline BB BbPawnsFrom(int co, BB bbTargets) {
    // White's captures towards the a-file and towards the h-file; Black's
    // are the same steps backwards.
    constexpr int dibitA = DibitOfDsq(rgdsqPawnCapture[coWHITE][0]);
    constexpr int dibitH = DibitOfDsq(rgdsqPawnCapture[coWHITE][1]);
    static_assert(DibitOfDsq(rgdsqPawnCapture[coBLACK][0]) == -dibitA);
    return co == coWHITE ? ((bbTargets & ~bbFILEH) >> dibitA) | ((bbTargets & ~bbFILEA) >> dibitH)
                         : ((bbTargets & ~bbFILEA) << dibitA) | ((bbTargets & ~bbFILEH) << dibitH);
}

// Captures only, in the order of the full generator (pieces in list order,
// each piece's directions in list order). A pawn that stands on none of the
// squares from which a pawn takes on one of theirs or on the en-passant
// square, and another piece none of whose targets on an empty board holds a
// piece of theirs, is passed over without looking at the board: the pawns'
// test is a bit of one square set, the others' a row of a table. The
// captures of knights, kings and pawns are read from the sets of their
// targets that hold a victim, a slider's along its lines from the board's
// square sets.
void VGenCaptures(CON* pcon, STE* pste) {
    const int co = pste->co;
    const BB bbThem = pcon->rgbbPieces[co ^ 1];
    const BB bbUs = pcon->rgbbPieces[co];
    const BB bbAll = bbThem | bbUs;
    // A set-up position may name an en-passant square that holds a piece of
    // ours: no pawn takes there.
    const BB bbPawnTargets = bbThem | (pste->isqEp != isqNIL ? BbIsq(pste->isqEp) & ~bbUs : 0);
    const BB bbPawnsFrom = BbPawnsFrom(co, bbPawnTargets);
    CM* pcm = pste->pcmFirst;
    const PI* ppi = &pcon->rgpi[co][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[co];
    for (; ppi < ppiEnd; ppi++) {
        // A slot's kind changes only by a promotion, so the test of the
        // kind is well predicted.
        if (ppi->fCaptured)
            continue;
        if (ppi->pc == pcPAWN ? ((bbPawnsFrom >> IbitIsq(ppi->isq)) & 1) == 0
                              : (rgbbTargetsIsq[ppi->pc][ppi->isq] & bbThem) == 0)
            continue;
        switch (ppi->pc) {
        case pcPAWN:
            pcm = co == coWHITE ? PcmGenPawnCaptures<coWHITE>(pcon, ppi, bbPawnTargets, pcm)
                                : PcmGenPawnCaptures<coBLACK>(pcon, ppi, bbPawnTargets, pcm);
            break;
        case pcKNIGHT:
            pcm = PcmGenStepCaptures<rgdsqKnight, rgbbKnightSteps>(pcon, ppi, bbThem, pcm);
            break;
        case pcKING:
            pcm = PcmGenStepCaptures<rgdsqQueen, rgbbKingSteps>(pcon, ppi, bbThem, pcm);
            break;
        case pcBISHOP:
            pcm = PcmGenSlideCaptures<rgdsqBishop>(pcon, ppi, bbThem, bbAll, pcm);
            break;
        case pcROOK:
            pcm = PcmGenSlideCaptures<rgdsqRook>(pcon, ppi, bbThem, bbAll, pcm);
            break;
        default:
            pcm = PcmGenSlideCaptures<rgdsqQueen>(pcon, ppi, bbThem, bbAll, pcm);
            break;
        }
    }
    (pste + 1)->pcmFirst = pcm;
}

}  // namespace

// All moves, noted in *pgnote as they are written.
void VGenAllMovesNoted(CON* pcon, STE* pste, GENNOTE* pgnote) {
    const int co = pste->co;
    CM* pcm = pste->pcmFirst;
    GENNOTE gnote{pcm, 0, 0};
    const PI* ppi = &pcon->rgpi[co][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[co];
    for (; ppi < ppiEnd; ppi++) {
        if (ppi->fCaptured)
            continue;
        switch (ppi->pc) {
        case pcPAWN:
            pcm = PcmGenPawn(pcon, pste, ppi, co, pcm, &gnote);
            break;
        case pcKNIGHT:
            pcm = PcmGenSteps<rgdsqKnight>(pcon, ppi, co, pcm, &gnote);
            break;
        case pcKING:
            if (!pste->fInCheck)
                pcm = PcmGenCastling(pcon, pste, ppi, co, pcm);
            pcm = PcmGenSteps<rgdsqQueen>(pcon, ppi, co, pcm, &gnote);
            break;
        case pcBISHOP:
            pcm = PcmGenSlides<rgdsqBishop>(pcon, ppi, co, pcm, &gnote);
            break;
        case pcROOK:
            pcm = PcmGenSlides<rgdsqRook>(pcon, ppi, co, pcm, &gnote);
            break;
        default:
            pcm = PcmGenSlides<rgdsqQueen>(pcon, ppi, co, pcm, &gnote);
            break;
        }
    }
    (pste + 1)->pcmFirst = pcm;
    *pgnote = gnote;
}

void VGenMoves(CON* pcon, STE* pste, int fCapturesOnly) {
    if (fCapturesOnly) {
        VGenCaptures(pcon, pste);
    } else {
        GENNOTE gnote;
        VGenAllMovesNoted(pcon, pste, &gnote);
    }
}

void VGenLegalMoves(CON* pcon, STE* pste) {
    VGenMoves(pcon, pste, 0);
    const int co = pste->co;
    CM* pcm = pste->pcmFirst;
    while (pcm < (pste + 1)->pcmFirst) {
        VMakeMove(pcon, pste, pcm);
        // Taking the king is no move either: it is only there when a set-up
        // position left the side not to move in check, and played as a game
        // move it would leave a side without its king.
        const int fIllegal = FAttackedNow(pcon, IsqKing(pcon, co), co ^ 1) ||
                             ((pcm->cmf & cmfCAPTURE) && pste->ppiCaptured->pc == pcKING);
        VUnmakeMove(pcon, pste, pcm);
        if (fIllegal) {
            CM* pcmLast = --(pste + 1)->pcmFirst;
            *pcm = *pcmLast;
        } else {
            pcm++;
        }
    }
}
