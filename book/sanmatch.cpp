// sanmatch.cpp: the book compiler's move matching. A SAN token names a kind
// of piece and a destination, so the moves it can name are found backwards
// from the square, tested for legality along the lines to the king, and only
// they have their SAN written: check along the lines to the other king, mate
// up to the first legal reply. What it finds is what comparing the token
// with the SAN of every legal move would find.
#include "book/sanmatch.h"

#include <cstring>

#include "position/tables.h"

namespace {

// Whether moving the piece on isqFrom to isqTo opens a line to the king of
// colour co, which is not in check and does not stand on isqFrom: isqFrom
// holds the first piece on a line from that king, the move leaves the line,
// and the next piece on it is a slider of the other colour that moves along
// it. For the mover's own king that makes the move illegal; for the other
// king it is a discovered check.
bool FOpensLineToKing(const CON* pcon, int co, int isqFrom, int isqTo) {
    const int isqKing = IsqKing(pcon, co);
    const int idx = IdxAttack(isqFrom - isqKing);
    if ((rgbfAttack[idx] & rgbfPiece[pcQUEEN * 2]) == 0)
        return false;
    const int dsq = rgdsqAttack[idx];  // the step from the king towards isqFrom
    const int idxTo = IdxAttack(isqTo - isqKing);
    if ((rgbfAttack[idxTo] & rgbfPiece[pcQUEEN * 2]) != 0 && rgdsqAttack[idxTo] == dsq)
        return false;
    for (int isq = isqKing + dsq; isq != isqFrom; isq += dsq) {
        if (pcon->rgsq[isq].ppi != nullptr)
            return false;
    }
    for (int isq = isqFrom + dsq; FIsqOnBoard(isq); isq += dsq) {
        const PI* ppi = pcon->rgsq[isq].ppi;
        if (ppi != nullptr)
            return ppi->co != co &&
                   (rgbfAttack[IdxAttack(isqKing - isq)] & rgbfPiece[ppi->pc * 2 + ppi->co]) != 0;
    }
    return false;
}

// Whether a move of the entry's pseudo-legal list is legal: the test of the
// legal generator, which also refuses to take a king. Out of check, a move
// that is neither the king's nor an en-passant capture can expose the king
// only along the line it leaves.
bool FLegalMove(CON* pcon, STE* pste, const CM* pcm) {
    const int co = pste->co;
    if ((pcm->cmf & cmfEP) == 0 && !pste->fInCheck && pcm->isqFrom != IsqKing(pcon, co) &&
        ((pcm->cmf & cmfCAPTURE) == 0 || pcon->rgsq[pcm->isqTo].ppi->pc != pcKING))
        return !FOpensLineToKing(pcon, co, pcm->isqFrom, pcm->isqTo);
    VMakeMove(pcon, pste, pcm);
    const bool fIllegal = FInCheck(pcon, co) ||
                          ((pcm->cmf & cmfCAPTURE) != 0 && pste->ppiCaptured->pc == pcKING);
    VUnmakeMove(pcon, pste, pcm);
    return !fIllegal;
}

// The moves a SAN token can name are found backwards from its destination,
// and written into the entry's list as the move generator writes them (the
// same flags; no ordering keys, which the compiler never reads). The list
// holds every pseudo-legal move of the kind of piece to the square, so the
// disambiguation, which looks only at such moves, sees all of a move's
// rivals.

CM* PcmPut(CM* pcm, int isqFrom, int isqTo, std::uint32_t cmf) {
    *pcm = CM{isqFrom, isqTo, 0, cmf};
    return pcm + 1;
}

// A pawn's move to isqTo from isqFrom: on the last rank as the four
// promotions.
CM* PcmPutPawn(CM* pcm, int isqFrom, int isqTo, std::uint32_t cmf) {
    if (isqTo < isqA8 && isqTo > isqH1)
        return PcmPut(pcm, isqFrom, isqTo, cmf);
    for (int pc = pcQUEEN; pc >= pcKNIGHT; pc--)
        pcm = PcmPut(pcm, isqFrom, isqTo, cmf | static_cast<std::uint32_t>(pc));
    return pcm;
}

bool FPieceOn(const CON* pcon, int isq, int co, int pc) {
    if (!FIsqOnBoard(isq))
        return false;
    const PI* ppi = pcon->rgsq[isq].ppi;
    return ppi != nullptr && ppi->co == co && ppi->pc == pc;
}

// The pawn moves of the side to move to isqTo: captures (en passant
// included), pushes and double steps from the start rank.
CM* PcmPawnMovesTo(const CON* pcon, const STE* pste, int isqTo, CM* pcm) {
    const int co = pste->co;
    const int dsqPush = DsqPawn(co);
    const PI* ppiTarget = pcon->rgsq[isqTo].ppi;
    if (ppiTarget != nullptr && ppiTarget->co == co)
        return pcm;
    if (ppiTarget != nullptr || isqTo == pste->isqEp) {
        const std::uint32_t cmf = ppiTarget != nullptr ? cmfCAPTURE : cmfCAPTURE | cmfEP;
        for (const int dsqSide : {-dsqFILE, dsqFILE}) {
            const int isqFrom = isqTo - dsqPush + dsqSide;
            if (FPieceOn(pcon, isqFrom, co, pcPAWN))
                pcm = PcmPutPawn(pcm, isqFrom, isqTo, cmf);
        }
        if (ppiTarget != nullptr)
            return pcm;
    }
    const int isqFrom = isqTo - dsqPush;
    if (FPieceOn(pcon, isqFrom, co, pcPAWN))
        return PcmPutPawn(pcm, isqFrom, isqTo, 0);
    const int isqStart = isqFrom - dsqPush;
    const bool fStartRank = co == coWHITE ? isqStart <= isqH2 : isqStart >= isqA7;
    if (FIsqOnBoard(isqFrom) && pcon->rgsq[isqFrom].ppi == nullptr && fStartRank &&
        FPieceOn(pcon, isqStart, co, pcPAWN))
        pcm = PcmPut(pcm, isqStart, isqTo, cmfPAWN2);
    return pcm;
}

// The moves of the side to move's pieces of kind pc (not a pawn) to isqTo:
// each of the kind's directions walked back from the square to the first
// piece, one step for a knight or a king.
CM* PcmPieceMovesTo(const CON* pcon, int co, int pc, int isqTo, CM* pcm) {
    const PI* ppiTarget = pcon->rgsq[isqTo].ppi;
    if (ppiTarget != nullptr && ppiTarget->co == co)
        return pcm;
    const std::uint32_t cmf = ppiTarget != nullptr ? cmfCAPTURE : 0;
    for (const int* pdsq = rgpdsqPiece[pc]; *pdsq != 0; pdsq++) {
        for (int isq = isqTo - *pdsq; FIsqOnBoard(isq); isq -= *pdsq) {
            const PI* ppi = pcon->rgsq[isq].ppi;
            if (ppi != nullptr) {
                if (ppi->co == co && ppi->pc == pc)
                    pcm = PcmPut(pcm, isq, isqTo, cmf);
                break;
            }
            if (!rgfSlider[pc])
                break;
        }
    }
    return pcm;
}

// Fills the entry's list with the moves a token can name: the moves of kind
// pc to isqTo, or, for castling (isqTo nil), all pseudo-legal moves.
void VGenNamedMoves(CON* pcon, STE* pste, int pc, int isqTo) {
    if (isqTo == isqNIL) {
        VGenMoves(pcon, pste, 0);
        return;
    }
    CM* pcm = pste->pcmFirst;
    if (pc == pcPAWN)
        pcm = PcmPawnMovesTo(pcon, pste, isqTo, pcm);
    else
        pcm = PcmPieceMovesTo(pcon, pste->co, pc, isqTo, pcm);
    (pste + 1)->pcmFirst = pcm;
}

// The SAN text of a move the compiler matches, as VCmToSan and VSanToSz
// write it, with fewer moves made: a check is found along the lines to the
// other king, and a mate test stops at the first legal reply.

// Whether a legal move of the entry gives check. A castling, a promotion and
// an en-passant capture are made and tested; any other move checks with the
// piece itself or by opening a line from the other king past its square.
bool FGivesCheck(CON* pcon, STE* pste, const CM* pcm) {
    const int co = pste->co;
    if ((pcm->cmf & (cmfCASTLE | cmfEP | cmfPROMOTE)) != 0) {
        VMakeMove(pcon, pste, pcm);
        const bool fCheck = FInCheck(pcon, co ^ 1);
        VUnmakeMove(pcon, pste, pcm);
        return fCheck;
    }
    const int isqKing = IsqKing(pcon, co ^ 1);
    const int pc = pcon->rgsq[pcm->isqFrom].ppi->pc;
    const int idx = IdxAttack(isqKing - pcm->isqTo);
    if ((rgbfAttack[idx] & rgbfPiece[pc * 2 + co]) != 0) {
        if (!rgfSlider[pc])
            return true;
        const int dsq = rgdsqAttack[idx];  // the step from isqTo towards the king
        int isq = pcm->isqTo + dsq;
        while (isq != isqKing && (isq == pcm->isqFrom || pcon->rgsq[isq].ppi == nullptr))
            isq += dsq;
        if (isq == isqKing)
            return true;
    }
    return FOpensLineToKing(pcon, co ^ 1, pcm->isqFrom, pcm->isqTo);
}

// Whether a legal move of the entry that gives check leaves the other side
// no legal reply.
bool FMates(CON* pcon, STE* pste, const CM* pcm) {
    STE* psteNext = pste + 1;
    VMakeMove(pcon, pste, pcm);
    psteNext->fInCheck = 1;
    VGenMoves(pcon, psteNext, 0);
    bool fReply = false;
    for (const CM* pcmReply = psteNext->pcmFirst; pcmReply < (psteNext + 1)->pcmFirst && !fReply;
         pcmReply++)
        fReply = FLegalMove(pcon, psteNext, pcmReply);
    VUnmakeMove(pcon, pste, pcm);
    return !fReply;
}

// The SAN text of a legal move of the entry whose list VGenNamedMoves filled
// for it: the list holds every move of the same kind of piece to the same
// square, so every rival that VCmToSan would find. A pawn's text names no
// rival, nor does castling.
void VSanOfNamed(CON* pcon, STE* pste, const CM* pcm, char* szSan) {
    SAN san;
    san.isqFrom = pcm->isqFrom;
    san.isqTo = pcm->isqTo;
    san.cmf = pcm->cmf;
    san.sanf = 0;
    san.pc = pcon->rgsq[pcm->isqFrom].ppi->pc;
    if (san.pc != pcPAWN && (pcm->cmf & cmfCASTLE) == 0) {
        bool fRival = false;
        for (const CM* pcmT = pste->pcmFirst; pcmT < (pste + 1)->pcmFirst; pcmT++) {
            if (pcmT->isqFrom == pcm->isqFrom || !FLegalMove(pcon, pste, pcmT))
                continue;
            if (RankIsq(pcmT->isqFrom) == RankIsq(pcm->isqFrom))
                san.sanf |= sanfFILE;
            if (FileIsq(pcmT->isqFrom) == FileIsq(pcm->isqFrom))
                san.sanf |= sanfRANK;
            fRival = true;
        }
        if (fRival && (san.sanf & (sanfFILE | sanfRANK)) == 0)
            san.sanf |= sanfFILE;
    }
    if (FGivesCheck(pcon, pste, pcm)) {
        san.sanf |= sanfCHECK;
        if (FMates(pcon, pste, pcm))
            san.sanf |= sanfMATE;
    }
    VSanToSz(&san, szSan);
}

// What a token can name, read from the token alone: the kind of piece by
// its first character (a pawn by its file) and the destination by the two
// characters before an optional "=X" and a check mark, as every SAN text
// has them; castling (isqTo nil) by its "O". Returns false when the token
// can be no SAN text.
bool FReadTarget(const char* szToken, int* ppc, int* pisqTo) {
    const int cch = static_cast<int>(std::strlen(szToken));
    if (cch < 2)
        return false;
    *ppc = pcPAWN;
    *pisqTo = isqNIL;
    if (szToken[0] == 'O') {
        *ppc = pcKING;
        return true;
    }
    // A piece's letter, of the knight's to the king's (a pawn's move starts
    // with its file).
    const int pcLetter = PcOfLetter(szToken[0], coWHITE, pcKNIGHT, pcKING);
    if (pcLetter >= 0)
        *ppc = pcLetter;
    else if (szToken[0] < 'a' || szToken[0] > 'h')
        return false;
    int cchBody = cch;
    if (szToken[cchBody - 1] == '+' || szToken[cchBody - 1] == '#')
        cchBody--;
    if (cchBody >= 2 && szToken[cchBody - 2] == '=')
        cchBody -= 2;
    if (cchBody < 2)
        return false;
    const char chFile = szToken[cchBody - 2];
    const char chRank = szToken[cchBody - 1];
    if (chFile < 'a' || chFile > 'h' || chRank < '1' || chRank > '8')
        return false;
    *pisqTo = IsqFileRank(chFile - 'a', chRank - '1');
    return true;
}

}  // namespace

// Only the moves the token can name (and, for a pawn, from the token's file)
// are tested for legality and have their SAN written. No two legal moves have
// the same SAN text, so this is the move that comparing the token with the
// SAN of every legal move finds.
const CM* PcmMatchSan(CON* pcon, STE* pste, const char* szToken) {
    int pc, isqTo;
    if (!FReadTarget(szToken, &pc, &isqTo))
        return nullptr;
    VGenNamedMoves(pcon, pste, pc, isqTo);
    char szSan[16];
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        if (isqTo == isqNIL && (pcm->cmf & cmfCASTLE) == 0)
            continue;
        if (pc == pcPAWN && FileIsq(pcm->isqFrom) != szToken[0] - 'a')
            continue;
        if (!FLegalMove(pcon, pste, pcm))
            continue;
        VSanOfNamed(pcon, pste, pcm, szSan);
        if (std::strcmp(szSan, szToken) == 0)
            return pcm;
    }
    return nullptr;
}

// Only the two pawns beside the en-passant square can take there, so two
// tries take the place of the legal list that HashkFull generates.
HASHK HashkFullOfEntry(CON* pcon, STE* pste) {
    const HASHK hashk = pste->hashk ^ rghashkCf[pste->cf];
    const int isqEp = pste->isqEp;
    if (isqEp == isqNIL)
        return hashk;
    const int co = pste->co;
    for (const int dsq : rgdsqPawnCapture[co]) {
        const int isqFrom = isqEp - dsq;
        if (!FIsqOnBoard(isqFrom))
            continue;
        const PI* ppi = pcon->rgsq[isqFrom].ppi;
        if (ppi == nullptr || ppi->co != co || ppi->pc != pcPAWN)
            continue;
        const CM cm{isqFrom, isqEp, 0, cmfCAPTURE | cmfEP};
        if (FLegalMove(pcon, pste, &cm))
            return hashk ^ rghashkEp[FileIsq(isqEp)];
    }
    return hashk;
}
