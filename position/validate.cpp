// validate.cpp: a whole-position check that rebuilds what the incremental
// code keeps (board references, list invariants, keys, material) from scratch.
#include "position/position.h"

int FPositionOk(const CON* pcon, const STE* pste) {
    HASHK hashk = pste->co == coBLACK ? hashkSIDE : 0;
    HASHK hashkPawn = 0;
    VAL rgvalMatSum[2] = {0, 0};
    VAL rgvalPawnSum[2] = {0, 0};
    int cOccupied = 0;
    for (int co = coWHITE; co <= coBLACK; co++) {
        if (pcon->rgcpi[co] < 1 || pcon->rgcpi[co] > cpiMAX)
            return 0;
        const PI& piKing = pcon->rgpi[co][0];
        if (piKing.pc != pcKING || piKing.fCaptured)
            return 0;
        for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
            const PI& pi = pcon->rgpi[co][ipi];
            if (pi.fCaptured)
                continue;
            if (pi.co != co || pi.pc < pcPAWN || pi.pc > pcKING || !FIsqOnBoard(pi.isq) ||
                pi.val != rgvalPc[pi.pc] || pcon->rgsq[pi.isq].ppi != &pi)
                return 0;
            if (pi.pc == pcKING && ipi != 0)
                return 0;
            cOccupied++;
            hashk ^= rghashkPc[pi.pc][co][pi.isq];
            if (pi.pc == pcPAWN)
                hashkPawn ^= rghashkPc[pi.pc][co][pi.isq];
            rgvalMatSum[co] += rgvalMat[pi.pc];
            rgvalPawnSum[co] += rgvalPawnMat[pi.pc];
        }
    }
    for (int isq = 0; isq < csqBOARD; isq++) {
        if (pcon->rgsq[isq].isq != isq)
            return 0;
        if (pcon->rgsq[isq].ppi != nullptr) {
            if (!FIsqOnBoard(isq))
                return 0;
            cOccupied--;
        }
    }
    const int co = pste->co;
    return cOccupied == 0 && hashk == pste->hashk && hashkPawn == pste->hashkPawn &&
           rgvalMatSum[co] == pste->valMatUs && rgvalMatSum[co ^ 1] == pste->valMatThem &&
           rgvalPawnSum[co] == pste->valPawnUs && rgvalPawnSum[co ^ 1] == pste->valPawnThem;
}
