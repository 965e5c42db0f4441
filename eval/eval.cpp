// eval.cpp: the static evaluation. A lazy value (material and the cached
// pawn-structure term) settles most calls against the window; otherwise
// piece-square terms by game phase, king shelter, and two fixed penalties.
#include "eval/eval.h"

#include "eval/tables.h"

namespace {

constexpr VAL valLAZY = 300;
constexpr VAL valPHASE = 1420;  // more non-pawn material than this: middlegame
constexpr VAL valBLOCKED = 30;  // minor piece in front of an unmoved centre pawn
constexpr VAL valROOKSHUT = 30;  // rook shut in by its own uncastled king

using PSTCO = std::array<PST, 2>;

constexpr PSTCO PstcoFromBoard(const BOARD64& board) {
    return {PstFromBoard(board, coWHITE), PstFromBoard(board, coBLACK)};
}

constexpr PSTCO rgpstKnight = PstcoFromBoard(boardKnight);
constexpr PSTCO rgpstBishop = PstcoFromBoard(boardBishop);
constexpr PSTCO rgpstRook = PstcoFromBoard(boardRook);
constexpr PSTCO rgpstQueen = PstcoFromBoard(boardQueen);
constexpr PSTCO rgpstKingMiddle = PstcoFromBoard(boardKingMiddle);
constexpr PSTCO rgpstKingEnd = PstcoFromBoard(boardKingEnd);
constexpr PST pstShelter = PstFromBoard(boardShelter, coWHITE);

// The three pawn-table variants, filled at start-up: the pawns in front of a
// king castled short or long count more in the middlegame; the centre
// variant, the plain table, serves a king elsewhere and every endgame.
enum : int { ipstKINGSIDE = 0, ipstCENTRE = 1, ipstQUEENSIDE = 2, cpstPAWN = 3 };
std::array<PSTCO, cpstPAWN> rgpstPawn;

// A minor piece on d3 or e3 (d6 or e6) blocks the unmoved pawn behind it:
// the step from the piece to that pawn.
constexpr std::array<std::array<int, csqBOARD>, 2> RgdsqBlocked() {
    std::array<std::array<int, csqBOARD>, 2> rg{};
    rg[coWHITE][IsqFileRank(fileD, rank3)] = rg[coWHITE][IsqFileRank(fileE, rank3)] = -dsqRANK;
    rg[coBLACK][IsqFileRank(fileD, rank6)] = rg[coBLACK][IsqFileRank(fileE, rank6)] = dsqRANK;
    return rg;
}
constexpr auto rgdsqBlocked = RgdsqBlocked();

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

// Tables of the pieces other than pawns and kings, by kind.
constexpr std::array<const PSTCO*, 6> rgppstcoPiece = {nullptr, &rgpstKnight, &rgpstBishop,
                                                       &rgpstRook, &rgpstQueen, nullptr};

// Piece-square sum of one side's pieces on the board.
VAL ValPieces(const CON* pcon, int co, bool fMiddle) {
    const PI* ppi = &pcon->rgpi[co][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[co];
    VAL val = 0;
    // The king, always the first entry (it can be captured in a capture line).
    const int isqKing = ppi->isq;
    if (!ppi->fCaptured) {
        if (!fMiddle) {
            val += rgpstKingEnd[co][isqKing];
        } else {
            val += rgpstKingMiddle[co][isqKing];
            if (const int dsq = rgdsqRookScan[co][isqKing]) {
                for (int isqT = isqKing + dsq; FIsqOnBoard(isqT); isqT += dsq) {
                    const PI* ppiT = pcon->rgsq[isqT].ppi;
                    if (ppiT != nullptr && ppiT->pc == pcROOK && ppiT->co == co)
                        val -= valROOKSHUT;
                }
            }
        }
    }
    const PST& pstPawn = rgpstPawn[fMiddle ? pstShelter[isqKing] : ipstCENTRE][co];
    for (ppi++; ppi < ppiEnd; ppi++) {
        if (ppi->fCaptured)
            continue;
        const int isq = ppi->isq;
        const int pc = ppi->pc;
        if (pc == pcPAWN) {
            val += pstPawn[isq];
            continue;
        }
        val += (*rgppstcoPiece[pc])[co][isq];
        if (pc <= pcBISHOP) {
            if (const int dsq = rgdsqBlocked[co][isq]) {
                const PI* ppiBlocked = pcon->rgsq[isq + dsq].ppi;
                if (ppiBlocked != nullptr && ppiBlocked->pc == pcPAWN && ppiBlocked->co == co)
                    val -= valBLOCKED;
            }
        }
    }
    return val;
}

}  // namespace

void VInitMiddlegamePawnTable() {
    const PSTCO pstcoBase = PstcoFromBoard(boardPawn);
    for (PSTCO& pstco : rgpstPawn)
        pstco = pstcoBase;
    // Shelter values by rank 2 to 5 (white's ranks), for the h/a, g/b and f/c files.
    constexpr int crankSHELTER = 4, cfileSHELTER = 3;
    constexpr VAL rgvalShelter[crankSHELTER][cfileSHELTER] = {
        {35, 35, 12}, {20, 20, 12}, {15, 15, 18}, {10, 11, 18}};
    for (int rankIdx = 0; rankIdx < crankSHELTER; rankIdx++) {
        for (int fileIdx = 0; fileIdx < cfileSHELTER; fileIdx++) {
            const VAL val = rgvalShelter[rankIdx][fileIdx];
            const int rankWhite = rank2 + rankIdx;
            const int rankBlack = rank7 - rankIdx;
            const int fileKing = fileH - fileIdx;   // h, g, f
            const int fileQueen = fileA + fileIdx;  // a, b, c
            rgpstPawn[ipstKINGSIDE][coWHITE][IsqFileRank(fileKing, rankWhite)] = val;
            rgpstPawn[ipstKINGSIDE][coBLACK][IsqFileRank(fileKing, rankBlack)] = val;
            rgpstPawn[ipstQUEENSIDE][coWHITE][IsqFileRank(fileQueen, rankWhite)] = val;
            rgpstPawn[ipstQUEENSIDE][coBLACK][IsqFileRank(fileQueen, rankBlack)] = val;
        }
    }
}

VAL ValEval(CON* pcon, STE* pste) {
    const VAL valPawns = ValPawns(pcon, pste);
    const int co = pste->co;
    const VAL valLazy = pste->valMatUs + pste->valPawnUs - pste->valMatThem - pste->valPawnThem +
                        (co == coWHITE ? valPawns : -valPawns);
    if (valLazy - valLAZY >= pste->valBeta)
        return pste->valBeta;
    if (valLazy + valLAZY <= pste->valAlpha)
        return pste->valAlpha;
    const bool fMiddle = pste->valMatThem > valPHASE;
    return valLazy + ValPieces(pcon, co, fMiddle) - ValPieces(pcon, co ^ 1, fMiddle);
}
