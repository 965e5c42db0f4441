// attack.cpp: the attack tables and the attack test. Two 256-entry tables,
// indexed by (target - attacker) + 128, tell which kinds can attack across a
// square difference and along which step; a test scans one side's list.
#include <array>

#include "position/position.h"
#include "position/tables.h"

std::array<std::int32_t, 256> rgbfAttack;
std::array<std::int32_t, 256> rgdsqAttack;

void VInitAttackData() {
    rgbfAttack.fill(0);
    rgdsqAttack.fill(0);
    for (int dsq : {15, 17}) {
        rgbfAttack[dsq + 128] |= rgbfPiece[pcPAWN * 2 + coWHITE];
        rgdsqAttack[dsq + 128] = dsq;
    }
    for (int dsq : {-15, -17}) {
        rgbfAttack[dsq + 128] |= rgbfPiece[pcPAWN * 2 + coBLACK];
        rgdsqAttack[dsq + 128] = dsq;
    }
    for (int pc = pcKNIGHT; pc <= pcKING; pc++) {
        const int jMax = rgfSlider[pc] ? 7 : 1;
        for (const int* pdsq = rgpdsqPiece[pc]; *pdsq != 0; pdsq++) {
            for (int j = 1; j <= jMax; j++) {
                const int idx = j * *pdsq + 128;
                rgbfAttack[idx] |= rgbfPiece[pc * 2];
                rgdsqAttack[idx] = *pdsq;
            }
        }
    }
}

int FAttacked(const CON* pcon, int isq, int co) {
    return FAttackedInline(pcon, isq, co);
}
