// initcon.cpp: setting the position up from a FEN text, and completing the
// state stack after every setup and game move.
#include <cstring>

#include "position/legal.h"
#include "position/makemove.h"
#include "position/position.h"

CON conMain;

namespace {

// szPieceLetters holds White's six kinds, then Black's.
static_assert(sizeof szPieceLetters - 1 == 2 * cpcKINDS);
// A clock or move number is read to the end of its digits; the value stops
// growing here, so that no text can overflow it.
constexpr int nCLOCKCAP = 100000;

// The working totals of the placement field.
struct PLACEMENT {
    VAL rgvalMatSum[2];   // non-pawn material per colour
    VAL rgvalPawnSum[2];  // pawn material per colour
    int rgcKing[2];       // kings placed per colour
};

// What each castling right needs on the board; a missing piece removes it.
struct CFNEED {
    int isq;
    int pc;
    int co;
    int cfLost;
};
constexpr CFNEED rgcfneed[] = {
    {isqE1, pcKING, coWHITE, cfE1G1 | cfE1C1}, {isqA1, pcROOK, coWHITE, cfE1C1},
    {isqH1, pcROOK, coWHITE, cfE1G1},          {isqE8, pcKING, coBLACK, cfE8G8 | cfE8C8},
    {isqA8, pcROOK, coBLACK, cfE8C8},          {isqH8, pcROOK, coBLACK, cfE8G8},
};

// Appends a piece to its colour's list and drops it on its square; the king
// always takes slot 0, the entry it displaces moves to the new slot.
// Returns 0 when the list is full.
int FPlacePiece(CON* pcon, int pc, int co, int isq) {
    PI* ppi = PpiNewSlot(pcon, co, pc == pcKING);
    if (ppi == nullptr)
        return 0;
    VDropPiece(pcon, ppi, co, pc, isq);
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

// Reads the decimal digits at *ppch (possibly none: 0) and moves past them.
int NReadDigits(const char** ppch) {
    int n = 0;
    for (; FDigit(**ppch); (*ppch)++)
        n = n < nCLOCKCAP ? n * 10 + (**ppch - '0') : n;
    return n;
}

// Empties the board, both lists and the keys of entry 0.
void VClearPosition(CON* pcon) {
    VEmptyBoard(pcon);
    STE* pste = &pcon->rgste[0];
    pste->hashk = 0;
    pste->hashkPawn = 0;
}

// Puts one piece of the placement field on the cursor's square, with its keys
// and material. Returns 0 when the piece rejects the text: a pawn on the
// first or last rank, a full list, a cursor below rank 1 or beyond file h.
int FAddPiece(CON* pcon, int pc, int co, int rank, int file, PLACEMENT* pplc) {
    if (pc == pcKING)
        pplc->rgcKing[co]++;
    if (pc == pcPAWN && (rank == rank8 || rank == rank1))
        return 0;
    if (pcon->rgcpi[co] >= cpiMAX || rank < rank1 || file >= cfileBOARD)
        return 0;
    const int isq = IsqFileRank(file, rank);
    FPlacePiece(pcon, pc, co, isq);
    STE* pste = &pcon->rgste[0];
    pste->hashk ^= rghashkPc[pc][co][isq];
    if (pc == pcPAWN)
        pste->hashkPawn ^= rghashkPc[pc][co][isq];
    pplc->rgvalMatSum[co] += rgvalMat[pc];
    pplc->rgvalPawnSum[co] += rgvalPawnMat[pc];
    return 1;
}

// The piece placement, from rank 8 down, up to the space that ends it; then
// exactly one king a side. Returns the text after the space, or null when
// the field rejects the text.
const char* PchReadPlacement(CON* pcon, const char* pch, PLACEMENT* pplc) {
    int rank = rank8;
    int file = 0;
    for (; *pch != ' '; pch++) {
        const char ch = *pch;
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
        if (ipc < 0 || !FAddPiece(pcon, ipc % cpcKINDS, ipc / cpcKINDS, rank, file, pplc))
            return nullptr;
        file++;
    }
    if (pplc->rgcKing[coWHITE] != 1 || pplc->rgcKing[coBLACK] != 1)
        return nullptr;
    return pch + 1;
}

// The side to move, with the material sums of entry 0 seen from it.
const char* PchReadSide(CON* pcon, const char* pch, const PLACEMENT& plc) {
    STE* pste = &pcon->rgste[0];
    int co;
    if (*pch == 'w') {
        co = coWHITE;
    } else if (*pch == 'b') {
        co = coBLACK;
        pste->hashk ^= hashkSIDE;
    } else {
        return nullptr;
    }
    pste->co = co;
    pcon->game.coStart = co;
    pste->valMatUs = plc.rgvalMatSum[co];
    pste->valPawnUs = plc.rgvalPawnSum[co];
    pste->valMatThem = plc.rgvalMatSum[co ^ 1];
    pste->valPawnThem = plc.rgvalPawnSum[co ^ 1];
    if (*++pch != ' ')
        return nullptr;
    return pch + 1;
}

// The castling rights ('-' and an empty field give none), trimmed to what
// the board supports.
const char* PchReadCastling(CON* pcon, const char* pch) {
    int cf = 0;
    if (*pch == '-') {
        if (*++pch != ' ')
            return nullptr;
    } else {
        for (; *pch != ' '; pch++) {
            switch (*pch) {
            case 'K': cf |= cfE1G1; break;
            case 'Q': cf |= cfE1C1; break;
            case 'k': cf |= cfE8G8; break;
            case 'q': cf |= cfE8C8; break;
            default: return nullptr;
            }
        }
        for (const CFNEED& need : rgcfneed) {
            if (!FHasPiece(pcon, need.isq, need.pc, need.co))
                cf &= ~need.cfLost;
        }
    }
    pcon->rgste[0].cf = cf;
    return pch + 1;
}

// The en-passant square, kept only when a pawn of the side not to move stands
// just beyond it, on the rank a double step of that side crosses.
const char* PchReadEp(CON* pcon, const char* pch) {
    STE* pste = &pcon->rgste[0];
    pste->isqEp = isqNIL;
    if (*pch == '-') {
        pch++;
    } else {
        if (pch[0] < 'a' || pch[0] > 'h' || pch[1] < '1' || pch[1] > '8')
            return nullptr;
        const int isqEp = IsqFileRank(pch[0] - 'a', pch[1] - '1');
        const int co = pste->co;
        const int rankEp = co == coWHITE ? rank6 : rank3;
        const int isqPawn = isqEp - DsqPawn(co);
        if (RankIsq(isqEp) == rankEp && FHasPiece(pcon, isqPawn, pcPAWN, co ^ 1))
            pste->isqEp = isqEp;
        pch += 2;
    }
    if (*pch != ' ')
        return nullptr;
    return pch + 1;
}

// The half-move clock (digits, possibly none) and the full-move number (at
// least 1), then only spaces to the end. Returns 0 when they reject the text.
int FReadClocks(CON* pcon, const char* pch) {
    pcon->rgste[0].plyFifty = NReadDigits(&pch);
    if (*pch++ != ' ')
        return 0;
    const int nMove = NReadDigits(&pch);
    pcon->game.nMoveStart = nMove;
    if (nMove < 1)
        return 0;
    for (; *pch != '\0'; pch++)
        if (*pch != ' ')
            return 0;
    return 1;
}

// A new game record from entry 0: no moves, the keys of the set-up position.
void VStartGameRecord(CON* pcon) {
    STE* pste = &pcon->rgste[0];
    pcon->game.ccm = 0;
    VFixSte(pcon);
    pcon->game.arghashk[0] = pste->hashk;
    pcon->game.arghashkFull[0] = HashkFull(pcon, pste);
}

}  // namespace

int FInitCon(CON* pcon, const char* szFen) {
    // The text, unchanged; longer texts than the record holds are refused.
    const std::size_t cch = std::strlen(szFen);
    if (cch >= sizeof(pcon->game.szFen))
        return 0;
    std::memcpy(pcon->game.szFen, szFen, cch + 1);

    // The six fields in order; each reader refuses the text or hands on the
    // text after its field.
    VClearPosition(pcon);
    PLACEMENT plc{};
    const char* pch = PchReadPlacement(pcon, szFen, &plc);
    if (pch != nullptr)
        pch = PchReadSide(pcon, pch, plc);
    if (pch != nullptr)
        pch = PchReadCastling(pcon, pch);
    if (pch != nullptr)
        pch = PchReadEp(pcon, pch);
    if (pch == nullptr || !FReadClocks(pcon, pch))
        return 0;
    VStartGameRecord(pcon);
    return 1;
}

void VFixSte(CON* pcon) {
    STE* pste = &pcon->rgste[0];
    pste->fNull = 0;
    pste->pcmFirst = &pcon->rgcm[0];
    pste->fInCheck = FAttackedNow(pcon, IsqKing(pcon, pste->co), pste->co ^ 1);
    for (int iste = 1; iste < csteMAX; iste++)
        pcon->rgste[iste].co = pste->co ^ (iste & 1);
}

// The references of the board's cells and of the state entries point into
// their own context: they are carried over as the same offsets in the copy.
void VCopyPosition(CON* pconTo, const CON* pconFrom) {
    pconTo->rgpi = pconFrom->rgpi;
    pconTo->rgcpi = pconFrom->rgcpi;
    pconTo->rgbbPieces = pconFrom->rgbbPieces;
    pconTo->rgbbPawns = pconFrom->rgbbPawns;
    pconTo->rgpsq = pconFrom->rgpsq;
    const PI* ppiFrom = &pconFrom->rgpi[0][0];
    PI* ppiTo = &pconTo->rgpi[0][0];
    for (int isq = 0; isq < csqBOARD; isq++) {
        const SQ& sqFrom = pconFrom->rgsq[isq];
        pconTo->rgsq[isq].isq = sqFrom.isq;
        pconTo->rgsq[isq].ppi = sqFrom.ppi == nullptr ? nullptr : ppiTo + (sqFrom.ppi - ppiFrom);
    }
    const STE& steFrom = pconFrom->rgste[0];
    STE* psteTo = &pconTo->rgste[0];
    static_cast<PLYSTATE&>(*psteTo) = steFrom;
    psteTo->co = steFrom.co;
    psteTo->hashkPawnTerm = steFrom.hashkPawnTerm;
    psteTo->valPawnTerm = steFrom.valPawnTerm;
    VFixSte(pconTo);
}
