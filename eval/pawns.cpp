// pawns.cpp: the pawn-structure term (isolated and doubled pawns) and the
// directly mapped cache that keeps it by pawn key.
#include <bit>
#include <cstdint>
#include <cstring>

#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "platform/winlayer.h"

namespace {

HASHP* rghashp = nullptr;
std::uint32_t chashp = 0;
std::uint32_t maskHashp = 0;
bool fHashpTouched = false;  // some page of the cache has been touched

constexpr std::uint64_t bbFileA = 0x0101010101010101ULL;

// Penalty of each pawn on a file: isolated and doubled, isolated, doubled.
constexpr VAL valISODOUBLED = -12, valISOLATED = -7, valDOUBLED = -8;

VAL ValStructure(const std::uint64_t rgbb[2], int co) {
    const std::uint64_t bb = rgbb[co];
    VAL val = 0;
    for (int file = 0; file < 8; file++) {
        const int cpawn = std::popcount(bb & (bbFileA << file));
        if (cpawn == 0)
            continue;
        std::uint64_t bbAdjacent = 0;
        if (file > 0)
            bbAdjacent |= bbFileA << (file - 1);
        if (file < 7)
            bbAdjacent |= bbFileA << (file + 1);
        const bool fIsolated = (bb & bbAdjacent) == 0;
        const bool fDoubled = cpawn >= 2;
        if (fIsolated && fDoubled)
            val += cpawn * valISODOUBLED;
        else if (fIsolated)
            val += cpawn * valISOLATED;
        else if (fDoubled)
            val += cpawn * valDOUBLED;
    }
    return val;
}

}  // namespace

int FInitHashp(CON*, std::int32_t cbMax) {
    std::uint32_t n = 1;
    while (32ULL * n <= static_cast<std::uint64_t>(cbMax < 0 ? 0 : cbMax))
        n *= 2;
    const int cb = static_cast<int>(16ULL * n);
    VPrSendComment("%d bytes pawn hash memory", cb);
    VFreeZeroed(rghashp, sizeof(HASHP) * chashp);  // a second start-up (the tests)
    rghashp = static_cast<HASHP*>(PvAllocZeroed(static_cast<std::size_t>(cb)));
    chashp = 0;
    if (rghashp == nullptr) {
        VPrSendComment("Can't allocate pawn hash memory: %d bytes", cb);
        return 0;
    }
    chashp = n;
    maskHashp = n - 1;
    fHashpTouched = false;  // the system's zero pages: cleared already
    return 1;
}

// A cache nothing has touched since it was allocated still reads as zeros:
// clearing it would only make the system supply all its pages now.
void VClearHashp() {
    if (rghashp == nullptr)
        return;
    const std::size_t cb = sizeof(HASHP) * chashp;
    if (!fHashpTouched && FUntouchedZeroed(rghashp, cb))
        return;
    fHashpTouched = true;
    std::memset(static_cast<void*>(rghashp), 0, cb);
}

std::uint32_t ChashpSize() { return chashp; }

VAL ValPawns(CON* pcon, STE* pste) {
    const HASHK hashkPawn = pste->hashkPawn;
    HASHP* phashp = &rghashp[hashkPawn & maskHashp];
    if (phashp->hashkPawn == hashkPawn)
        return phashp->val;
    std::uint64_t rgbb[2] = {0, 0};
    for (int co = coWHITE; co <= coBLACK; co++) {
        for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
            const PI& pi = pcon->rgpi[co][ipi];
            if (!pi.fCaptured && pi.pc == pcPAWN)
                rgbb[co] |= 1ULL << (RankIsq(pi.isq) * 8 + FileIsq(pi.isq));
        }
    }
    const VAL val = ValStructure(rgbb, coWHITE) - ValStructure(rgbb, coBLACK);
    phashp->hashkPawn = hashkPawn;
    phashp->val = val;
    return val;
}
