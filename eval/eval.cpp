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

// The three pawn-table variants, filled at start-up.
std::array<PSTCO, 3> rgpstPawn;

constexpr std::array<std::array<int, csqBOARD>, 2> RgdsqBlocked() {
    std::array<std::array<int, csqBOARD>, 2> rg{};
    rg[coWHITE][IsqFileRank(3, 2)] = rg[coWHITE][IsqFileRank(4, 2)] = -16;
    rg[coBLACK][IsqFileRank(3, 5)] = rg[coBLACK][IsqFileRank(4, 5)] = 16;
    return rg;
}
constexpr auto rgdsqBlocked = RgdsqBlocked();

constexpr std::array<std::array<int, csqBOARD>, 2> RgdsqRookScan() {
    std::array<std::array<int, csqBOARD>, 2> rg{};
    for (int co = coWHITE; co <= coBLACK; co++) {
        const int rank = co == coWHITE ? 0 : 7;
        rg[co][IsqFileRank(1, rank)] = rg[co][IsqFileRank(2, rank)] = -1;
        rg[co][IsqFileRank(5, rank)] = rg[co][IsqFileRank(6, rank)] = 1;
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
    const PST& pstPawn = rgpstPawn[fMiddle ? pstShelter[isqKing] : 1][co];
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
    constexpr VAL rgvalShelter[4][3] = {{35, 35, 12}, {20, 20, 12}, {15, 15, 18}, {10, 11, 18}};
    for (int rankIdx = 0; rankIdx < 4; rankIdx++) {
        for (int fileIdx = 0; fileIdx < 3; fileIdx++) {
            const VAL val = rgvalShelter[rankIdx][fileIdx];
            const int rankWhite = 1 + rankIdx;
            const int rankBlack = 6 - rankIdx;
            const int fileKing = 7 - fileIdx;   // h, g, f
            const int fileQueen = fileIdx;      // a, b, c
            rgpstPawn[0][coWHITE][IsqFileRank(fileKing, rankWhite)] = val;
            rgpstPawn[0][coBLACK][IsqFileRank(fileKing, rankBlack)] = val;
            rgpstPawn[2][coWHITE][IsqFileRank(fileQueen, rankWhite)] = val;
            rgpstPawn[2][coBLACK][IsqFileRank(fileQueen, rankBlack)] = val;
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
