// attack.cpp: the attack tables and the attack test out of line. Two
// 256-entry tables, indexed by the square difference target - attacker
// (IdxAttack), tell which kinds can attack across it and along which step.
#include <array>

#include "position/legal.h"
#include "position/position.h"
#include "position/tables.h"

std::array<std::int32_t, cidxATTACK> rgbfAttack;
std::array<std::int32_t, cidxATTACK> rgdsqAttack;

void VInitAttackData() {
    rgbfAttack.fill(0);
    rgdsqAttack.fill(0);
    for (int co = coWHITE; co <= coBLACK; co++) {
        for (int dsq : rgdsqPawnCapture[co]) {
            rgbfAttack[IdxAttack(dsq)] |= rgbfPiece[pcPAWN * 2 + co];
            rgdsqAttack[IdxAttack(dsq)] = dsq;
        }
    }
    for (int pc = pcKNIGHT; pc <= pcKING; pc++) {
        const int jMax = rgfSlider[pc] ? csqRAYMAX : 1;
        for (const int* pdsq = rgpdsqPiece[pc]; *pdsq != 0; pdsq++) {
            for (int j = 1; j <= jMax; j++) {
                const int idx = IdxAttack(j * *pdsq);
                rgbfAttack[idx] |= rgbfPiece[pc * 2];
                rgdsqAttack[idx] = *pdsq;
            }
        }
    }
}

int FAttacked(const CON* pcon, int isq, int co) {
    return FAttackedNow(pcon, isq, co);
}
