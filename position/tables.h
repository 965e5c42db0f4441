// tables.h: direction lists and attack tables shared by the attack test, the
// move generator and the search (internal to the engine).
#pragma once

#include <array>
#include <cstdint>

#include "position/position.h"

// Direction lists, each ended by 0; their order is the generation order.
inline constexpr int rgdsqKnight[] = {14, 31, 33, 18, -14, -31, -33, -18, 0};
inline constexpr int rgdsqBishop[] = {15, 17, -15, -17, 0};
inline constexpr int rgdsqRook[] = {-1, 1, 16, -16, 0};
inline constexpr int rgdsqQueen[] = {-1, 1, 16, -16, 15, 17, -15, -17, 0};
inline constexpr const int* rgpdsqPiece[6] = {nullptr, rgdsqKnight, rgdsqBishop,
                                              rgdsqRook, rgdsqQueen, rgdsqQueen};
// Attack bit of a piece, indexed by kind * 2 + colour.
inline constexpr std::int32_t rgbfPiece[12] = {1, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64};
inline constexpr bool rgfSlider[6] = {false, false, true, true, true, false};

extern std::array<std::int32_t, 256> rgbfAttack;
extern std::array<std::int32_t, 256> rgdsqAttack;

// Whether a piece of colour co attacks isq on the current board.
inline int FAttackedInline(const CON* pcon, int isq, int co) {
    const PI* ppi = &pcon->rgpi[co][0];
    const PI* ppiEnd = ppi + pcon->rgcpi[co];
    for (; ppi < ppiEnd; ppi++) {
        if (ppi->fCaptured)
            continue;
        const int idx = isq - ppi->isq + 128;
        if ((rgbfAttack[idx] & rgbfPiece[ppi->pc * 2 + co]) == 0)
            continue;
        if (!rgfSlider[ppi->pc])
            return 1;
        const int dsq = rgdsqAttack[idx];
        for (int isqT = ppi->isq + dsq;; isqT += dsq) {
            if (isqT == isq)
                return 1;
            if (pcon->rgsq[isqT].ppi != nullptr)
                break;
        }
    }
    return 0;
}
