// perft.cpp: leaf counts of the legal-move tree, two ways. CnodePerft makes
// and unmakes every move with the engine's own generator and legality test,
// so it checks make and unmake too. CnodePerftFast finds the checks and pins
// of a node once and then produces only legal moves; the last ply is counted
// without making its moves.
#include "position/perft.h"

#include <array>

#include "position/makemove.h"
#include "position/tables.h"

std::uint64_t CnodePerft(CON* pcon, STE* pste, int plyDepth) {
    VGenLegalMoves(pcon, pste);
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    if (plyDepth <= 1)
        return plyDepth == 1 ? static_cast<std::uint64_t>(pcmEnd - pste->pcmFirst) : 1;
    std::uint64_t cnode = 0;
    STE* psteNext = pste + 1;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        VMakeMoveInline(pcon, pste, pcm);
        psteNext->fInCheck = FAttackedInline(pcon, IsqKing(pcon, psteNext->co), pste->co);
        cnode += CnodePerft(pcon, psteNext, plyDepth - 1);
        VUnmakeMoveInline(pcon, pste, pcm);
    }
    return cnode;
}

namespace {

// What the legality of a move depends on, found once per node. A move other
// than the king's, castling or en passant is legal exactly when it keeps a
// pinned piece on its line and, in check, takes the single checker or steps
// between it and the king; with two checkers only the king may move.
struct LEGAL {
    int co;
    int isqKing;
    int ccheck;                                   // checkers, counted up to 2
    std::array<std::int32_t, cpiMAX> rgdsqPin;    // by list slot: the pin line's step, or 0
    std::array<std::uint8_t, csqBOARD> rgfEvade;  // in check: the checker and the squares between
};

// Whether a piece of colour coBy attacks isq when isqVacant is taken as
// empty (the king's own square, for its moves: it would not block a line).
bool FAttackedPast(const CON* pcon, int isq, int coBy, int isqVacant) {
    const PI* ppi = &pcon->rgpi[coBy][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[coBy];
    for (; ppi < ppiEnd; ppi++) {
        if (ppi->fCaptured)
            continue;
        const int idx = isq - ppi->isq + 128;
        if ((rgbfAttack[idx] & rgbfPiece[ppi->pc * 2 + coBy]) == 0)
            continue;
        if (!rgfSlider[ppi->pc])
            return true;
        const int dsq = rgdsqAttack[idx];
        int isqT = ppi->isq + dsq;
        while (isqT != isq && (isqT == isqVacant || pcon->rgsq[isqT].ppi == nullptr))
            isqT += dsq;
        if (isqT == isq)
            return true;
    }
    return false;
}

void VAddCheck(LEGAL* plegal, int isqChecker, int dsq) {
    if (plegal->ccheck++ > 0)
        return;
    plegal->rgfEvade.fill(0);
    for (int isq = isqChecker; isq != plegal->isqKing; isq += dsq)
        plegal->rgfEvade[isq] = 1;
}

void VFindChecksAndPins(const CON* pcon, const STE* pste, LEGAL* plegal) {
    const int co = pste->co;
    const int coThem = co ^ 1;
    const int isqKing = IsqKing(pcon, co);
    plegal->co = co;
    plegal->isqKing = isqKing;
    plegal->ccheck = 0;
    plegal->rgdsqPin.fill(0);
    const PI* ppi = &pcon->rgpi[coThem][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[coThem];
    for (; ppi < ppiEnd; ppi++) {
        if (ppi->fCaptured)
            continue;
        const int idx = isqKing - ppi->isq + 128;
        if ((rgbfAttack[idx] & rgbfPiece[ppi->pc * 2 + coThem]) == 0)
            continue;
        const int dsq = rgdsqAttack[idx];  // from the attacker towards the king
        if (!rgfSlider[ppi->pc]) {
            VAddCheck(plegal, ppi->isq, isqKing - ppi->isq);
            continue;
        }
        const PI* ppiBlocker = nullptr;
        int cblocker = 0;
        for (int isq = ppi->isq + dsq; isq != isqKing && cblocker < 2; isq += dsq) {
            if (pcon->rgsq[isq].ppi != nullptr) {
                ppiBlocker = pcon->rgsq[isq].ppi;
                cblocker++;
            }
        }
        if (cblocker == 0)
            VAddCheck(plegal, ppi->isq, dsq);
        else if (cblocker == 1 && ppiBlocker->co == co)
            plegal->rgdsqPin[ppiBlocker - &pcon->rgpi[co][0]] = dsq;
    }
}

// Where the moves go: counted, or written to the move stack.
struct COUNT {
    std::uint64_t ccm = 0;
    void Add(int, int, std::uint32_t) { ccm++; }
    void AddPromotions(int, int, std::uint32_t) { ccm += 4; }
};

struct LIST {
    CM* pcm;
    void Add(int isqFrom, int isqTo, std::uint32_t cmf) { *pcm++ = CM{isqFrom, isqTo, 0, cmf}; }
    void AddPromotions(int isqFrom, int isqTo, std::uint32_t cmf) {
        for (int pc = pcQUEEN; pc >= pcKNIGHT; pc--)
            Add(isqFrom, isqTo, cmf | pc);
    }
};

// Whether a move of a piece other than the king to isqTo answers the check.
template <bool fInCheck>
inline bool FEvades(const LEGAL& legal, int isqTo) {
    if constexpr (fInCheck)
        return legal.rgfEvade[isqTo] != 0;
    return true;
}

// Whether a piece pinned along dsqPin (0: not pinned) may step along dsq.
inline bool FOnPinLine(int dsqPin, int dsq) { return dsqPin == 0 || dsq == dsqPin || dsq == -dsqPin; }

bool FLegalEp(CON* pcon, STE* pste, int isqFrom, int isqTo) {
    const CM cm{isqFrom, isqTo, 0, cmfCAPTURE | cmfEP};
    VMakeMoveInline(pcon, pste, &cm);
    const bool fLegal = !FAttackedInline(pcon, IsqKing(pcon, pste->co), pste->co ^ 1);
    VUnmakeMoveInline(pcon, pste, &cm);
    return fLegal;
}

template <bool fInCheck, class SINK>
void VGenPawn(CON* pcon, STE* pste, const LEGAL& legal, const PI* ppi, int dsqPin, SINK& sink) {
    const int co = legal.co;
    const int isq = ppi->isq;
    const int dsqPush = co == coWHITE ? 16 : -16;
    for (const int dsq : {dsqPush - 1, dsqPush + 1}) {
        const int isqTo = isq + dsq;
        if (!FIsqOnBoard(isqTo))
            continue;
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim == nullptr) {
            if (isqTo == pste->isqEp && FLegalEp(pcon, pste, isq, isqTo))
                sink.Add(isq, isqTo, cmfCAPTURE | cmfEP);
        } else if (ppiVictim->co != co && FOnPinLine(dsqPin, dsq) && FEvades<fInCheck>(legal, isqTo)) {
            if (isqTo >= 112 || isqTo <= 7)
                sink.AddPromotions(isq, isqTo, cmfCAPTURE);
            else
                sink.Add(isq, isqTo, cmfCAPTURE);
        }
    }
    const int isqTo = isq + dsqPush;
    if (pcon->rgsq[isqTo].ppi != nullptr || !FOnPinLine(dsqPin, dsqPush))
        return;
    if (FEvades<fInCheck>(legal, isqTo)) {
        if (isqTo >= 112 || isqTo <= 7)
            sink.AddPromotions(isq, isqTo, 0);
        else
            sink.Add(isq, isqTo, 0);
    }
    const bool fStart = co == coWHITE ? isq <= 23 : isq >= 96;
    if (fStart && pcon->rgsq[isqTo + dsqPush].ppi == nullptr &&
        FEvades<fInCheck>(legal, isqTo + dsqPush))
        sink.Add(isq, isqTo + dsqPush, cmfPAWN2);
}

template <bool fInCheck, class SINK>
void VGenKnight(const CON* pcon, const LEGAL& legal, const PI* ppi, SINK& sink) {
    for (const int* pdsq = rgdsqKnight; *pdsq != 0; pdsq++) {
        const int isqTo = ppi->isq + *pdsq;
        if (!FIsqOnBoard(isqTo) || !FEvades<fInCheck>(legal, isqTo))
            continue;
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim == nullptr)
            sink.Add(ppi->isq, isqTo, 0);
        else if (ppiVictim->co != legal.co)
            sink.Add(ppi->isq, isqTo, cmfCAPTURE);
    }
}

template <bool fInCheck, class SINK>
void VGenSlider(const CON* pcon, const LEGAL& legal, const PI* ppi, int dsqPin, SINK& sink) {
    for (const int* pdsq = rgpdsqPiece[ppi->pc]; *pdsq != 0; pdsq++) {
        const int dsq = *pdsq;
        if (!FOnPinLine(dsqPin, dsq))
            continue;
        for (int isqTo = ppi->isq + dsq; FIsqOnBoard(isqTo); isqTo += dsq) {
            const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
            if (ppiVictim == nullptr) {
                if (FEvades<fInCheck>(legal, isqTo))
                    sink.Add(ppi->isq, isqTo, 0);
                continue;
            }
            if (ppiVictim->co != legal.co && FEvades<fInCheck>(legal, isqTo))
                sink.Add(ppi->isq, isqTo, cmfCAPTURE);
            break;
        }
    }
}

struct CASTLE {
    int cf;
    int isqSafe;   // empty, and not attacked: the king passes it
    int isqEmpty;  // empty
    int isqTo;     // the king's target: empty, and not attacked
};
inline constexpr CASTLE rgcastle[2][2] = {
    {{cfE1G1, isqF1, isqG1, isqG1}, {cfE1C1, isqD1, 1, isqC1}},
    {{cfE8G8, isqF8, isqG8, isqG8}, {cfE8C8, isqD8, 113, isqC8}},
};

// The king's steps, then castling when not in check. Whether the target is
// attacked after castling can be asked before it: the only lines to it that
// castling opens or closes run along the back rank, and on them the king
// (before) or the rook (after) stands between the target and any attacker.
template <class SINK>
void VGenKing(const CON* pcon, const STE* pste, const LEGAL& legal, SINK& sink) {
    const int isqKing = legal.isqKing;
    const int coThem = legal.co ^ 1;
    for (const int* pdsq = rgdsqQueen; *pdsq != 0; pdsq++) {
        const int isqTo = isqKing + *pdsq;
        if (!FIsqOnBoard(isqTo))
            continue;
        const PI* ppiVictim = pcon->rgsq[isqTo].ppi;
        if (ppiVictim != nullptr && ppiVictim->co == legal.co)
            continue;
        if (!FAttackedPast(pcon, isqTo, coThem, isqKing))
            sink.Add(isqKing, isqTo, ppiVictim != nullptr ? cmfCAPTURE : 0);
    }
    if (legal.ccheck != 0)
        return;
    for (const CASTLE& castle : rgcastle[legal.co]) {
        if ((pste->cf & castle.cf) == 0 || pcon->rgsq[castle.isqSafe].ppi != nullptr ||
            pcon->rgsq[castle.isqEmpty].ppi != nullptr || pcon->rgsq[castle.isqTo].ppi != nullptr)
            continue;
        if (!FAttackedInline(pcon, castle.isqSafe, coThem) &&
            !FAttackedInline(pcon, castle.isqTo, coThem))
            sink.Add(isqKing, castle.isqTo, cmfCASTLE);
    }
}

template <bool fInCheck, class SINK>
void VGenPieces(CON* pcon, STE* pste, const LEGAL& legal, SINK& sink) {
    const PI* ppiFirst = &pcon->rgpi[legal.co][0];
    const PI* ppiEnd = ppiFirst + pcon->rgcpi[legal.co];
    for (const PI* ppi = ppiFirst + 1; ppi < ppiEnd; ppi++) {  // slot 0 is the king
        if (ppi->fCaptured)
            continue;
        const int dsqPin = legal.rgdsqPin[ppi - ppiFirst];
        switch (ppi->pc) {
        case pcPAWN:
            VGenPawn<fInCheck>(pcon, pste, legal, ppi, dsqPin, sink);
            break;
        case pcKNIGHT:
            if (dsqPin == 0)
                VGenKnight<fInCheck>(pcon, legal, ppi, sink);
            break;
        default:
            VGenSlider<fInCheck>(pcon, legal, ppi, dsqPin, sink);
            break;
        }
    }
}

// The legal moves of a node whose side not to move is not in check (so no
// move takes a king): every position a legal move leads to.
template <class SINK>
void VGenLegal(CON* pcon, STE* pste, SINK& sink) {
    LEGAL legal;
    VFindChecksAndPins(pcon, pste, &legal);
    VGenKing(pcon, pste, legal, sink);
    if (legal.ccheck == 0)
        VGenPieces<false>(pcon, pste, legal, sink);
    else if (legal.ccheck == 1)
        VGenPieces<true>(pcon, pste, legal, sink);
}

std::uint64_t CnodeFast(CON* pcon, STE* pste, int plyDepth) {
    if (plyDepth == 1) {
        COUNT count;
        VGenLegal(pcon, pste, count);
        return count.ccm;
    }
    LIST list{pste->pcmFirst};
    VGenLegal(pcon, pste, list);
    STE* psteNext = pste + 1;
    psteNext->pcmFirst = list.pcm;
    std::uint64_t cnode = 0;
    for (const CM* pcm = pste->pcmFirst; pcm < list.pcm; pcm++) {
        VMakeMoveInline(pcon, pste, pcm);
        cnode += CnodeFast(pcon, psteNext, plyDepth - 1);
        VUnmakeMoveInline(pcon, pste, pcm);
    }
    return cnode;
}

bool FSideNotToMoveInCheck(const CON* pcon, const STE* pste) {
    return FAttackedInline(pcon, IsqKing(pcon, pste->co ^ 1), pste->co) != 0;
}

}  // namespace

void VGenLegalMovesFast(CON* pcon, STE* pste) {
    if (FSideNotToMoveInCheck(pcon, pste)) {
        VGenLegalMoves(pcon, pste);  // it leaves out the capture of the king
        return;
    }
    LIST list{pste->pcmFirst};
    VGenLegal(pcon, pste, list);
    (pste + 1)->pcmFirst = list.pcm;
}

std::uint64_t CnodePerftFast(CON* pcon, STE* pste, int plyDepth) {
    if (plyDepth <= 0)
        return 1;
    if (!FSideNotToMoveInCheck(pcon, pste))
        return CnodeFast(pcon, pste, plyDepth);
    // A set-up position whose side not to move is in check: the engine's
    // generator drops the capture of the king; every position after a legal
    // move is an ordinary one again.
    VGenLegalMoves(pcon, pste);
    const CM* pcmEnd = (pste + 1)->pcmFirst;
    if (plyDepth == 1)
        return static_cast<std::uint64_t>(pcmEnd - pste->pcmFirst);
    std::uint64_t cnode = 0;
    for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
        VMakeMoveInline(pcon, pste, pcm);
        cnode += CnodeFast(pcon, pste + 1, plyDepth - 1);
        VUnmakeMoveInline(pcon, pste, pcm);
    }
    return cnode;
}

void VInitPositionTables() {
    static bool fDone = false;
    if (fDone)
        return;
    fDone = true;
    VInitAttackData();
    VInitHashk();
}
