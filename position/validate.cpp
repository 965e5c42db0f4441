// validate.cpp: a whole-position check that rebuilds what the incremental
// code keeps (board references and sets, list invariants, keys, material,
// piece-square sums) from scratch.
// Debug builds run it after every make and unmake (makemove.h), so it reads
// the arrays through plain pointers: an unoptimised build pays no call per
// element there, and every index is checked before it is used.
#include "position/position.h"
#include "position/psq.h"

int FPositionOk(const CON* pcon, const STE* pste) {
    // Entry 0 is the game position: nothing in it is captured. Above it lies
    // a search line, on which a king too can be captured: the quiescence
    // search tries every capture, and a set-up position may leave the side
    // not to move in check.
    const bool fLine = pste != pcon->rgste.data();
    const SQ* rgsq = pcon->rgsq.data();
    const VAL* rgvalPcT = rgvalPc.data();
    const VAL* rgvalMatT = rgvalMat.data();
    const VAL* rgvalPawnMatT = rgvalPawnMat.data();
    HASHK hashk = pste->co == coBLACK ? hashkSIDE : 0;
    HASHK hashkPawn = 0;
    VAL rgvalMatSum[2] = {0, 0};
    VAL rgvalPawnSum[2] = {0, 0};
    BB rgbbPieces[2] = {0, 0};
    BB rgbbPawns[2] = {0, 0};
    PSQ rgpsq[2] = {0, 0};
    int cOccupied = 0;
    for (int co = coWHITE; co <= coBLACK; co++) {
        const int cpi = pcon->rgcpi.data()[co];
        if (cpi < 1 || cpi > cpiMAX)
            return 0;
        const PI* ppi = pcon->rgpi.data()[co].data();
        for (int ipi = 0; ipi < cpi; ipi++, ppi++) {
            // A piece of the list's colour with the value of its kind, on a
            // square of the board; slot 0 and no other holds the king.
            const int pc = ppi->pc;
            if (ppi->co != co || pc < pcPAWN || pc > pcKING || !FIsqOnBoard(ppi->isq) ||
                ppi->val != rgvalPcT[pc] || (pc == pcKING) != (ipi == 0))
                return 0;
            // A captured entry (only on a search line) is off the board:
            // its cell no longer refers to it. Any other entry's cell does.
            if (ppi->fCaptured) {
                if (!fLine || rgsq[ppi->isq].ppi == ppi)
                    return 0;
                continue;
            }
            if (rgsq[ppi->isq].ppi != ppi)
                return 0;
            cOccupied++;
            rgbbPieces[co] |= BbIsq(ppi->isq);
            rgpsq[co] += rgpsqPc.data()[pc].data()[co].data()[ppi->isq];
            const HASHK hashkPiece = rghashkPc[pc][co][ppi->isq];
            hashk ^= hashkPiece;
            if (pc == pcPAWN) {
                hashkPawn ^= hashkPiece;
                rgbbPawns[co] |= BbIsq(ppi->isq);
            }
            rgvalMatSum[co] += rgvalMatT[pc];
            rgvalPawnSum[co] += rgvalPawnMatT[pc];
        }
    }
    for (int isq = 0; isq < csqBOARD; isq++) {
        if (rgsq[isq].isq != isq)
            return 0;
        if (rgsq[isq].ppi != nullptr) {
            if (!FIsqOnBoard(isq))
                return 0;
            cOccupied--;
        }
    }
    const int co = pste->co;
    return cOccupied == 0 && rgbbPieces[coWHITE] == pcon->rgbbPieces.data()[coWHITE] &&
           rgbbPieces[coBLACK] == pcon->rgbbPieces.data()[coBLACK] &&
           rgbbPawns[coWHITE] == pcon->rgbbPawns.data()[coWHITE] &&
           rgbbPawns[coBLACK] == pcon->rgbbPawns.data()[coBLACK] &&
           rgpsq[coWHITE] == pcon->rgpsq.data()[coWHITE] &&
           rgpsq[coBLACK] == pcon->rgpsq.data()[coBLACK] && hashk == pste->hashk && hashkPawn == pste->hashkPawn &&
           rgvalMatSum[co] == pste->valMatUs && rgvalMatSum[co ^ 1] == pste->valMatThem &&
           rgvalPawnSum[co] == pste->valPawnUs && rgvalPawnSum[co ^ 1] == pste->valPawnThem;
}
