// gen.cpp: pseudo-legal and legal move generation. Moves are written straight
// into the shared move stack with their ordering keys, pieces in list order.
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

inline bool FPromotionRank(int isq) { return isq >= 112 || isq <= 7; }

template <bool fCapturesOnly>
inline CM* PcmGenPawn(const CON* pcon, const STE* pste, const PI* ppi, int co, CM* pcm) {
    const int isq = ppi->isq;
    const int dsqPush = co == coWHITE ? 16 : -16;
    const int rgdsqCap[2] = {co == coWHITE ? 15 : -15, co == coWHITE ? 17 : -17};
    for (int dsq : rgdsqCap) {
        const int isqTo = isq + dsq;
        if (!FIsqOnBoard(isqTo))
            continue;
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim != nullptr) {
            if (ppiVictim->co == co)
                continue;
            const std::int32_t iOrder = iorderCAPTURE | ppiVictim->val;
            if (FPromotionRank(isqTo)) {
                for (int pc = pcQUEEN; pc >= pcKNIGHT; pc--)
                    pcm = PcmEmit(pcm, isq, isqTo, iOrder, cmfCAPTURE | pc);
            } else {
                pcm = PcmEmit(pcm, isq, isqTo, iOrder, cmfCAPTURE);
            }
        } else if (isqTo == pste->isqEp) {
            pcm = PcmEmit(pcm, isq, isqTo, iorderCAPTURE + 100, cmfCAPTURE | cmfEP);
        }
    }
    if constexpr (fCapturesOnly)
        return pcm;
    const int isqTo = isq + dsqPush;
    if (pcon->rgsq[isqTo].ppi != nullptr)
        return pcm;
    if (FPromotionRank(isqTo)) {
        pcm = PcmEmit(pcm, isq, isqTo, iorderQUEEN, pcQUEEN);
        for (int pc = pcROOK; pc >= pcKNIGHT; pc--)
            pcm = PcmEmit(pcm, isq, isqTo, 0, pc);
        return pcm;
    }
    pcm = PcmEmit(pcm, isq, isqTo, 0, 0);
    const bool fStart = co == coWHITE ? isq <= 23 : isq >= 96;
    if (fStart && pcon->rgsq[isqTo + dsqPush].ppi == nullptr)
        pcm = PcmEmit(pcm, isq, isqTo + dsqPush, 0, cmfPAWN2);
    return pcm;
}

// Single steps of a knight or a king.
template <bool fCapturesOnly>
inline CM* PcmGenSteps(const CON* pcon, const PI* ppi, int co, const int* pdsq, CM* pcm) {
    const int isq = ppi->isq;
    for (; *pdsq != 0; pdsq++) {
        const int isqTo = isq + *pdsq;
        if (!FIsqOnBoard(isqTo))
            continue;
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim == nullptr) {
            if constexpr (!fCapturesOnly)
                pcm = PcmEmit(pcm, isq, isqTo, 0, 0);
        } else if (ppiVictim->co != co) {
            pcm = PcmEmit(pcm, isq, isqTo, iorderCAPTURE | (ppiVictim->val - ppi->pc), cmfCAPTURE);
        }
    }
    return pcm;
}

template <bool fCapturesOnly>
inline CM* PcmGenSlides(const CON* pcon, const PI* ppi, int co, const int* pdsq, CM* pcm) {
    const int isq = ppi->isq;
    for (; *pdsq != 0; pdsq++) {
        for (int isqTo = isq + *pdsq; FIsqOnBoard(isqTo); isqTo += *pdsq) {
            const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
            if (ppiVictim == nullptr) {
                if constexpr (!fCapturesOnly)
                    pcm = PcmEmit(pcm, isq, isqTo, 0, 0);
                continue;
            }
            if (ppiVictim->co != co)
                pcm = PcmEmit(pcm, isq, isqTo, iorderCAPTURE | (ppiVictim->val - ppi->pc),
                              cmfCAPTURE);
            break;
        }
    }
    return pcm;
}

struct CASTLE {
    int cf;
    int isqSafe;   // must be empty and not attacked
    int isqEmpty;  // must be empty
    int isqTo;     // king's target, must be empty
};
inline constexpr CASTLE rgcastle[2][2] = {
    {{cfE1G1, isqF1, isqG1, isqG1}, {cfE1C1, isqD1, 1, isqC1}},
    {{cfE8G8, isqF8, isqG8, isqG8}, {cfE8C8, isqD8, 113, isqC8}},
};

CM* PcmGenCastling(const CON* pcon, const STE* pste, const PI* ppi, int co, CM* pcm) {
    for (const CASTLE& castle : rgcastle[co]) {
        if ((pste->cf & castle.cf) == 0)
            continue;
        if (pcon->rgsq[castle.isqSafe].ppi != nullptr || pcon->rgsq[castle.isqEmpty].ppi != nullptr ||
            pcon->rgsq[castle.isqTo].ppi != nullptr)
            continue;
        if (FAttackedInline(pcon, castle.isqSafe, co ^ 1))
            continue;
        pcm = PcmEmit(pcm, ppi->isq, castle.isqTo, 0, cmfCASTLE);
    }
    return pcm;
}


template <bool fCapturesOnly>
void VGenMovesT(CON* pcon, STE* pste) {
    const int co = pste->co;
    CM* pcm = pste->pcmFirst;
    const PI* ppi = &pcon->rgpi[co][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[co];
    for (; ppi < ppiEnd; ppi++) {
        if (ppi->fCaptured)
            continue;
        switch (ppi->pc) {
        case pcPAWN:
            pcm = PcmGenPawn<fCapturesOnly>(pcon, pste, ppi, co, pcm);
            break;
        case pcKNIGHT:
            pcm = PcmGenSteps<fCapturesOnly>(pcon, ppi, co, rgdsqKnight, pcm);
            break;
        case pcKING:
            if constexpr (!fCapturesOnly)
                if (!pste->fInCheck)
                    pcm = PcmGenCastling(pcon, pste, ppi, co, pcm);
            pcm = PcmGenSteps<fCapturesOnly>(pcon, ppi, co, rgdsqQueen, pcm);
            break;
        case pcBISHOP:
            pcm = PcmGenSlides<fCapturesOnly>(pcon, ppi, co, rgdsqBishop, pcm);
            break;
        case pcROOK:
            pcm = PcmGenSlides<fCapturesOnly>(pcon, ppi, co, rgdsqRook, pcm);
            break;
        default:
            pcm = PcmGenSlides<fCapturesOnly>(pcon, ppi, co, rgdsqQueen, pcm);
            break;
        }
    }
    (pste + 1)->pcmFirst = pcm;
}

}  // namespace

void VGenMoves(CON* pcon, STE* pste, int fCapturesOnly) {
    if (fCapturesOnly)
        VGenMovesT<true>(pcon, pste);
    else
        VGenMovesT<false>(pcon, pste);
}

void VGenLegalMoves(CON* pcon, STE* pste) {
    VGenMoves(pcon, pste, 0);
    const int co = pste->co;
    CM* pcm = pste->pcmFirst;
    while (pcm < (pste + 1)->pcmFirst) {
        VMakeMove(pcon, pste, pcm);
        const int fIllegal = FAttackedInline(pcon, IsqKing(pcon, co), co ^ 1);
        VUnmakeMove(pcon, pste, pcm);
        if (fIllegal) {
            CM* pcmLast = --(pste + 1)->pcmFirst;
            *pcm = *pcmLast;
        } else {
            pcm++;
        }
    }
}
