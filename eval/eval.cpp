// eval.cpp: the static evaluation. A lazy value (material and the
// pawn-structure term, remembered per ply) settles most calls against the
// window; otherwise
// piece-square terms by game phase, king shelter, and two fixed penalties.
#include "eval/eval.h"

#include "position/psq.h"

namespace {

constexpr VAL valPHASE = 1420;  // more non-pawn material than this: middlegame
constexpr VAL valBLOCKED = 30;  // minor piece in front of an unmoved centre pawn
constexpr VAL valROOKSHUT = 30;  // rook shut in by its own uncastled king

constexpr PST pstShelter = PstFromBoard(boardShelter, coWHITE);

// A minor piece on d3 or e3 (d6 or e6) blocks the unmoved pawn behind it on
// d2 or e2 (d7 or e7).
struct BLOCK {
    int isqPiece;
    int isqPawn;
};
constexpr BLOCK rgblock[2][2] = {
    {{IsqFileRank(fileD, rank3), IsqFileRank(fileD, rank2)},
     {IsqFileRank(fileE, rank3), IsqFileRank(fileE, rank2)}},
    {{IsqFileRank(fileD, rank6), IsqFileRank(fileD, rank7)},
     {IsqFileRank(fileE, rank6), IsqFileRank(fileE, rank7)}},
};
constexpr BB rgbbBlocking[2] = {BbIsq(rgblock[coWHITE][0].isqPiece) | BbIsq(rgblock[coWHITE][1].isqPiece),
                                BbIsq(rgblock[coBLACK][0].isqPiece) | BbIsq(rgblock[coBLACK][1].isqPiece)};

// An uncastled king on b1 or c1 (f1 or g1) shuts in a rook between itself
// and the corner: the step from the king towards that corner.
constexpr std::array<std::array<int, csqBOARD>, 2> RgdsqRookScan() {
    std::array<std::array<int, csqBOARD>, 2> rg{};
    for (int co = coWHITE; co <= coBLACK; co++) {
        const int rank = co == coWHITE ? rank1 : rank8;
        rg[co][IsqFileRank(fileB, rank)] = rg[co][IsqFileRank(fileC, rank)] = -dsqFILE;
        rg[co][IsqFileRank(fileF, rank)] = rg[co][IsqFileRank(fileG, rank)] = dsqFILE;
    }
    return rg;
}
constexpr auto rgdsqRookScan = RgdsqRookScan();

inline bool FPieceOf(const PI* ppi, int co, int pc) {
    return ppi != nullptr && ppi->pc == pc && ppi->co == co;
}

// The penalty of one side's minor pieces that block its unmoved centre pawns.
inline VAL ValBlocked(const CON* pcon, int co) {
    if ((pcon->rgbbPieces[co] & rgbbBlocking[co]) == 0)
        return 0;
    VAL val = 0;
    for (const BLOCK& block : rgblock[co]) {
        const PI* ppi = pcon->rgsq[block.isqPiece].ppi;
        if ((FPieceOf(ppi, co, pcKNIGHT) || FPieceOf(ppi, co, pcBISHOP)) &&
            FPieceOf(pcon->rgsq[block.isqPawn].ppi, co, pcPAWN))
            val -= valBLOCKED;
    }
    return val;
}

// The penalty of the rooks that one side's king shuts in (middlegame only).
inline VAL ValRooksShut(const CON* pcon, int co, int isqKing) {
    const int dsq = rgdsqRookScan[co][isqKing];
    if (dsq == 0)
        return 0;
    VAL val = 0;
    for (int isqT = isqKing + dsq; FIsqOnBoard(isqT); isqT += dsq)
        if (FPieceOf(pcon->rgsq[isqT].ppi, co, pcROOK))
            val -= valROOKSHUT;
    return val;
}

// Piece-square sum of one side's pieces on the board: the packed sum's lane
// of the phase and, in the middlegame, of the pawn variant its king's square
// selects, with the two penalties. A king captured on a capture line scores
// nothing and shuts in no rook; its square still selects the pawn variant.
inline VAL ValPieces(const CON* pcon, int co, bool fMiddle) {
    const PI& piKing = pcon->rgpi[co][0];
    const int ipsq = fMiddle ? pstShelter[piKing.isq] : ipsqENDGAME;
    VAL val = ValLane(pcon->rgpsq[co], ipsq) + ValBlocked(pcon, co);
    if (fMiddle && !piKing.fCaptured)
        val += ValRooksShut(pcon, co, piKing.isq);
    return val;
}

// The pawn-structure term of the entry's position. It depends on the pawn key
// alone, so the last term computed at this ply, or at the ply before, serves
// whenever its key is the same (most moves leave the pawns alone); only
// another key computes it from the pawn sets.
inline VAL ValPawnTerm(CON* pcon, STE* pste) {
    const HASHK hashkPawn = pste->hashkPawn;
    if (pste->hashkPawnTerm == hashkPawn)
        return pste->valPawnTerm;
    const STE* psteParent = pste - 1;
    const VAL val = pste != pcon->rgste.data() && psteParent->hashkPawnTerm == hashkPawn
                        ? psteParent->valPawnTerm
                        : ValPawns(pcon);
    pste->hashkPawnTerm = hashkPawn;
    pste->valPawnTerm = val;
    return val;
}

}  // namespace

VAL ValEval(CON* pcon, STE* pste) {
    const int co = pste->co;
    switch (LazyOfMaterial(pste->valMatUs, pste->valPawnUs, pste->valMatThem, pste->valPawnThem,
                           pste->valAlpha, pste->valBeta)) {
    case lazyBETA:
        return pste->valBeta;
    case lazyALPHA:
        return pste->valAlpha;
    default:
        break;
    }
    const VAL valMaterial = pste->valMatUs + pste->valPawnUs - pste->valMatThem - pste->valPawnThem;
    const VAL valPawns = ValPawnTerm(pcon, pste);
    const VAL valLazy = valMaterial + (co == coWHITE ? valPawns : -valPawns);
    if (valLazy - valLAZY >= pste->valBeta)
        return pste->valBeta;
    if (valLazy + valLAZY <= pste->valAlpha)
        return pste->valAlpha;
    const bool fMiddle = pste->valMatThem > valPHASE;
    return valLazy + ValPieces(pcon, co, fMiddle) - ValPieces(pcon, co ^ 1, fMiddle);
}
