// pawns.cpp: the pawn-structure term (isolated and doubled pawns) and the
// directly mapped cache that keeps it by pawn key.
#include <cstdint>
#include <cstring>

#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "platform/winlayer.h"

namespace {

HASHP* rghashp = nullptr;
std::uint32_t chashp = 0;
std::uint32_t maskHashp = 0;
bool fHashpWritten = false;  // an entry has been written since the last clear

// The largest cache: 2^25 entries, 2^29 bytes, as large as the main table
// can be.
constexpr std::uint32_t chashpMAX = 1u << 25;

// The cache's entries count 16 bytes each.
constexpr std::uint64_t cbHASHP = sizeof(HASHP);
static_assert(cbHASHP == 16);

// Penalty of each pawn on a file: isolated and doubled, isolated, doubled.
constexpr VAL valISODOUBLED = -12, valISOLATED = -7, valDOUBLED = -8;
static_assert(valISODOUBLED == -valPAWNWORST && valISOLATED >= valISODOUBLED &&
              valDOUBLED >= valISODOUBLED);

// The pawns of one colour, counted by file, and the files that hold any.
struct PAWNFILES {
    int rgcpawn[cfileBOARD];
    unsigned bfFiles;  // bit f: a pawn on file f
};

VAL ValStructure(const PAWNFILES& pf) {
    VAL val = 0;
    for (int file = fileA; file <= fileH; file++) {
        const int cpawn = pf.rgcpawn[file];
        if (cpawn == 0)
            continue;
        const unsigned bfAdjacent = ((1u << file) >> 1) | ((1u << file) << 1);
        const bool fIsolated = (pf.bfFiles & bfAdjacent) == 0;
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
    const std::uint64_t cbBudget = static_cast<std::uint64_t>(cbMax < 0 ? 0 : cbMax);
    std::uint32_t n = 1;
    while (n < chashpMAX && 2 * cbHASHP * n <= cbBudget)
        n *= 2;
    const int cb = static_cast<int>(cbHASHP * n);
    // A budget that would double the largest cache is cut, and says so.
    VPrSendComment("%d bytes pawn hash memory%s", cb,
                   2 * cbHASHP * n <= cbBudget ? " (cut to the largest table)" : "");
    VFreeZeroed(rghashp, sizeof(HASHP) * chashp);  // a second start-up (the tests)
    rghashp = static_cast<HASHP*>(PvAllocZeroed(static_cast<std::size_t>(cb), true));
    chashp = 0;
    if (rghashp == nullptr) {
        VPrSendComment("Can't allocate pawn hash memory: %d bytes", cb);
        return 0;
    }
    chashp = n;
    maskHashp = n - 1;
    fHashpWritten = false;  // the system's zero pages: cleared already
    return 1;
}

// A cache nothing has been written to since it was allocated or last cleared
// still reads as zeros: clearing it again would only cost time (and, for a
// fresh cache, make the system supply all its pages now). ValPawns is the
// one writer, and marks the cache.
void VClearHashp() {
    if (rghashp == nullptr || !fHashpWritten)
        return;
    std::memset(static_cast<void*>(rghashp), 0, sizeof(HASHP) * chashp);
    fHashpWritten = false;
}

std::uint32_t ChashpSize() { return chashp; }

void VPrefetchHashp(HASHK hashkPawn) { __builtin_prefetch(&rghashp[hashkPawn & maskHashp]); }

VAL ValPawns(CON* pcon, STE* pste) {
    const HASHK hashkPawn = pste->hashkPawn;
    HASHP* phashp = &rghashp[hashkPawn & maskHashp];
    if (phashp->hashkPawn == hashkPawn)
        return phashp->val;
    PAWNFILES rgpf[2] = {};
    for (int co = coWHITE; co <= coBLACK; co++) {
        for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
            const PI& pi = pcon->rgpi[co][ipi];
            if (!pi.fCaptured && pi.pc == pcPAWN) {
                rgpf[co].rgcpawn[FileIsq(pi.isq)]++;
                rgpf[co].bfFiles |= 1u << FileIsq(pi.isq);
            }
        }
    }
    const VAL val = ValStructure(rgpf[coWHITE]) - ValStructure(rgpf[coBLACK]);
    phashp->hashkPawn = hashkPawn;
    phashp->val = val;
    fHashpWritten = true;
    return val;
}
