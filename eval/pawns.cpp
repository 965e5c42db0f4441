// pawns.cpp: the pawn-structure term (isolated and doubled pawns), computed
// from each colour's pawn squares, and the table the pawn-hash setting
// reserves.
//
// The term is a function of the two pawn sets that setup, make and unmake
// keep (CON::rgbbPawns), and a handful of shifts and masks computes it: less
// than the load of a cache entry keyed by the pawn key, which mostly missed
// the processor's caches. So nothing caches it any more. The table that
// MaxPawnHash (or -hp) sizes is still reserved, reported and refused as
// before, so that the settings, the options and the start-up comments keep
// their meaning; nothing reads or writes it, so the system never supplies
// its pages, and nothing needs to clear it.
#include <array>
#include <cstdint>

#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "platform/winlayer.h"

namespace {

void* pvHashp = nullptr;  // the reserved table, never read or written
std::uint32_t chashp = 0;

// The largest table: 2^25 entries, 2^29 bytes, as large as the main table
// can be.
constexpr std::uint32_t chashpMAX = 1u << 25;

// The table's entries count 16 bytes each, as the cache's did: a key and a
// term.
constexpr std::uint64_t cbHASHP = 16;

// Penalty of each pawn on a file: isolated and doubled, isolated, doubled.
constexpr VAL valISODOUBLED = -12, valISOLATED = -7, valDOUBLED = -8;
static_assert(valISODOUBLED == -valPAWNWORST && valISOLATED >= valISODOUBLED &&
              valDOUBLED >= valISODOUBLED);

// The files of a set folded into a byte: bit f is set when the set has a
// square on file f.
constexpr unsigned BfFiles(BB bb) {
    bb |= bb >> 32;
    bb |= bb >> 16;
    bb |= bb >> 8;
    return static_cast<unsigned>(bb & 0xFF);
}

// The whole files of the files of a byte.
constexpr BB BbFiles(unsigned bf) { return BB{bf} * 0x0101010101010101ULL; }

// The number of squares in a set, without the processor's count (plain
// x86-64 has none): bits summed in pairs, nibbles, then bytes. It counts a
// byte of files as well.
constexpr int CSquares(BB bb) {
    bb -= (bb >> 1) & 0x5555555555555555ULL;
    bb = (bb & 0x3333333333333333ULL) + ((bb >> 2) & 0x3333333333333333ULL);
    bb = (bb + (bb >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((bb * 0x0101010101010101ULL) >> 56);
}

// The files of a byte of files that have no neighbour in it.
constexpr unsigned BfIsolated(unsigned bf) { return bf & ~((bf << 1) | (bf >> 1)); }

// The term of a colour with at most one pawn on each file, by the byte of its
// files: valISOLATED for each isolated one.
constexpr std::array<std::int8_t, 256> rgvalLone = [] {
    std::array<std::int8_t, 256> rgval{};
    for (unsigned bf = 0; bf < 256; bf++)
        rgval[bf] = static_cast<std::int8_t>(valISOLATED * CSquares(BfIsolated(bf)));
    return rgval;
}();

// The term of a colour some of whose files hold two pawns or more: the lone
// pawns of isolated files cost valISOLATED each, every pawn of a file with
// more valDOUBLED, or valISODOUBLED on an isolated file.
VAL ValDoubled(BB bbPawns, unsigned bfPawns, unsigned bfDoubled) {
    const unsigned bfIsolated = BfIsolated(bfPawns);
    return valISOLATED * CSquares(bfIsolated & ~bfDoubled) +
           valDOUBLED * CSquares(bbPawns & BbFiles(bfDoubled & ~bfIsolated)) +
           valISODOUBLED * CSquares(bbPawns & BbFiles(bfDoubled & bfIsolated));
}

// The structure term of one colour's pawns. The squares from each pawn to
// the last rank (a fill northward) show both which files hold pawns (the
// last rank's byte) and which hold more than one (a pawn on a square filled
// from a pawn behind it).
inline VAL ValStructure(BB bbPawns) {
    BB bbFill = bbPawns | (bbPawns << 8);
    bbFill |= bbFill << 16;
    bbFill |= bbFill << 32;
    const unsigned bfPawns = static_cast<unsigned>(bbFill >> 56);
    const BB bbBehind = bbPawns & (bbFill << 8);  // pawns with one behind them
    if (bbBehind == 0) [[likely]]
        return rgvalLone[bfPawns];
    return ValDoubled(bbPawns, bfPawns, BfFiles(bbBehind));
}

}  // namespace

int FInitHashp(CON*, std::int32_t cbMax) {
    bool fCut;
    const std::uint32_t n = CentryOfBudget(cbMax, cbHASHP, chashpMAX, &fCut);
    const int cb = static_cast<int>(cbHASHP * n);
    VPrSendComment("%d bytes pawn hash memory%s", cb, fCut ? " (cut to the largest table)" : "");
    VFreeZeroed(pvHashp, cbHASHP * chashp);  // a second start-up (the tests)
    pvHashp = PvAllocZeroed(static_cast<std::size_t>(cb));
    chashp = 0;
    if (pvHashp == nullptr) {
        VPrSendComment("Can't allocate pawn hash memory: %d bytes", cb);
        return 0;
    }
    chashp = n;
    return 1;
}

VAL ValPawns(const CON* pcon) {
    return ValStructure(pcon->rgbbPawns[coWHITE]) - ValStructure(pcon->rgbbPawns[coBLACK]);
}
