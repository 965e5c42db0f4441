// initcon.cpp: setting the position up from a FEN text, and completing the
// state stack after every setup and game move.
#include <cstring>

#include "position/position.h"
#include "position/tables.h"

CON conMain;

namespace {

// Appends a piece to its colour's list; the king always takes slot 0, the
// entry it displaces moves to the new slot. Returns 0 when the list is full.
int FPlacePiece(CON* pcon, int pc, int co, int isq) {
    if (pcon->rgcpi[co] >= cpiMAX)
        return 0;
    int ipi = pcon->rgcpi[co]++;
    auto& rgpi = pcon->rgpi[co];
    if (pc == pcKING && ipi > 0) {
        rgpi[ipi] = rgpi[0];
        pcon->rgsq[rgpi[ipi].isq].ppi = &rgpi[ipi];
        ipi = 0;
    }
    PI* ppi = &rgpi[ipi];
    ppi->pc = pc;
    ppi->co = co;
    ppi->fCaptured = 0;
    ppi->isq = isq;
    ppi->val = rgvalPc[pc];
    pcon->rgsq[isq].ppi = ppi;
    return 1;
}

int IPieceLetter(char ch) {
    const char* pch = std::strchr(szPieceLetters, ch);
    return (ch != '\0' && pch != nullptr) ? static_cast<int>(pch - szPieceLetters) : -1;
}

bool FDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool FHasPiece(const CON* pcon, int isq, int pc, int co) {
    const PI* ppi = pcon->rgsq[isq].ppi;
    return ppi != nullptr && ppi->pc == pc && ppi->co == co;
}

}  // namespace

int FInitCon(CON* pcon, const char* szFen) {
    // 1. The text, unchanged; longer texts than the record holds are refused.
    const std::size_t cch = std::strlen(szFen);
    if (cch >= sizeof(pcon->game.szFen))
        return 0;
    std::memcpy(pcon->game.szFen, szFen, cch + 1);

    // 2. Empty board and lists.
    pcon->rgcpi[0] = pcon->rgcpi[1] = 0;
    for (int isq = 0; isq < csqBOARD; isq++) {
        pcon->rgsq[isq].ppi = nullptr;
        pcon->rgsq[isq].isq = isq;
    }
    STE* pste = &pcon->rgste[0];
    pste->hashk = 0;
    pste->hashkPawn = 0;
    VAL rgvalMatSum[2] = {0, 0};
    VAL rgvalPawnSum[2] = {0, 0};
    int rgcKing[2] = {0, 0};

    // 3. Piece placement.
    const char* pch = szFen;
    int rank = 7;
    int file = 0;
    for (;; pch++) {
        const char ch = *pch;
        if (ch == ' ')
            break;
        if (ch == '/') {
            rank--;
            file = 0;
            continue;
        }
        if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            continue;
        }
        const int ipc = IPieceLetter(ch);
        if (ipc < 0)
            return 0;
        const int pc = ipc % 6;
        const int co = ipc / 6;
        if (pc == pcKING)
            rgcKing[co]++;
        if (pc == pcPAWN && (rank == 7 || rank == 0))
            return 0;
        if (pcon->rgcpi[co] >= cpiMAX || rank < 0 || file > 7)
            return 0;
        const int isq = IsqFileRank(file, rank);
        FPlacePiece(pcon, pc, co, isq);
        pste->hashk ^= rghashkPc[pc][co][isq];
        if (pc == pcPAWN)
            pste->hashkPawn ^= rghashkPc[pc][co][isq];
        rgvalMatSum[co] += rgvalMat[pc];
        rgvalPawnSum[co] += rgvalPawnMat[pc];
        file++;
    }
    pch++;  // the space

    // 4. Exactly one king per side.
    if (rgcKing[coWHITE] != 1 || rgcKing[coBLACK] != 1)
        return 0;

    // 5. Side to move.
    int co;
    if (*pch == 'w') {
        co = coWHITE;
    } else if (*pch == 'b') {
        co = coBLACK;
        pste->hashk ^= hashkSIDE;
    } else {
        return 0;
    }
    pste->co = co;
    pcon->game.coStart = co;
    pste->valMatUs = rgvalMatSum[co];
    pste->valPawnUs = rgvalPawnSum[co];
    pste->valMatThem = rgvalMatSum[co ^ 1];
    pste->valPawnThem = rgvalPawnSum[co ^ 1];
    if (*++pch != ' ')
        return 0;
    pch++;

    // 6. Castling rights, trimmed to what the board supports.
    int cf = 0;
    if (*pch == '-') {
        if (*++pch != ' ')
            return 0;
    } else {
        bool fLetters = false;
        for (; *pch != ' '; pch++) {
            switch (*pch) {
            case 'K': cf |= cfE1G1; break;
            case 'Q': cf |= cfE1C1; break;
            case 'k': cf |= cfE8G8; break;
            case 'q': cf |= cfE8C8; break;
            default: return 0;
            }
            fLetters = true;
        }
        if (fLetters) {
            if (!FHasPiece(pcon, isqE1, pcKING, coWHITE))
                cf &= ~(cfE1G1 | cfE1C1);
            if (!FHasPiece(pcon, isqA1, pcROOK, coWHITE))
                cf &= ~cfE1C1;
            if (!FHasPiece(pcon, isqH1, pcROOK, coWHITE))
                cf &= ~cfE1G1;
            if (!FHasPiece(pcon, isqE8, pcKING, coBLACK))
                cf &= ~(cfE8G8 | cfE8C8);
            if (!FHasPiece(pcon, isqA8, pcROOK, coBLACK))
                cf &= ~cfE8C8;
            if (!FHasPiece(pcon, isqH8, pcROOK, coBLACK))
                cf &= ~cfE8G8;
        }
    }
    pste->cf = cf;
    pch++;  // the space

    // 7. En-passant square, kept only when a pawn could have made it.
    pste->isqEp = isqNIL;
    if (*pch == '-') {
        pch++;
    } else {
        if (pch[0] < 'a' || pch[0] > 'h' || pch[1] < '1' || pch[1] > '8')
            return 0;
        const int isqEp = IsqFileRank(pch[0] - 'a', pch[1] - '1');
        if (co == coWHITE && RankIsq(isqEp) == 5 && FHasPiece(pcon, isqEp - 16, pcPAWN, coBLACK))
            pste->isqEp = isqEp;
        else if (co == coBLACK && RankIsq(isqEp) == 2 &&
                 FHasPiece(pcon, isqEp + 16, pcPAWN, coWHITE))
            pste->isqEp = isqEp;
        pch += 2;
    }
    if (*pch++ != ' ')
        return 0;

    // 8. Half-move clock (digits, possibly none).
    int plyFifty = 0;
    for (; FDigit(*pch); pch++)
        plyFifty = plyFifty < 100000 ? plyFifty * 10 + (*pch - '0') : plyFifty;
    pste->plyFifty = plyFifty;
    if (*pch++ != ' ')
        return 0;

    // 9. Full-move number, at least 1, then only spaces.
    int nMove = 0;
    for (; FDigit(*pch); pch++)
        nMove = nMove < 100000 ? nMove * 10 + (*pch - '0') : nMove;
    pcon->game.nMoveStart = nMove;
    if (nMove < 1)
        return 0;
    for (; *pch != '\0'; pch++)
        if (*pch != ' ')
            return 0;

    // 10. A new game record.
    pcon->game.ccm = 0;
    VFixSte(pcon);
    pcon->game.arghashk[0] = pste->hashk;
    pcon->game.arghashkFull[0] = HashkFull(pcon, pste);
    return 1;
}

void VFixSte(CON* pcon) {
    STE* pste = &pcon->rgste[0];
    pste->fNull = 0;
    pste->pcmFirst = &pcon->rgcm[0];
    pste->fInCheck = FAttackedInline(pcon, IsqKing(pcon, pste->co), pste->co ^ 1);
    for (int iste = 1; iste < csteMAX; iste++)
        pcon->rgste[iste].co = pste->co ^ (iste & 1);
}
