// hash.cpp: the transposition table. Each 32-byte bucket holds a
// depth-preferred entry (0), kept while it is deeper or from the current
// pass, and an always-replaced entry (1). Mate scores are kept only as
// bounds, so no stored value depends on the ply where it was found.
#include <atomic>
#include <cstring>

#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "search/search.h"

std::uint32_t seqSearch = 0;

namespace {

HASHE* rghashe = nullptr;
std::uint32_t cbucket = 0;
std::uint32_t maskBucket = 0;
// Something has been stored since the last clear (by any of the search's
// threads; read between searches).
std::atomic<bool> fHasheWritten{false};

// The largest table the doubling can size: 2^24 buckets, 2^29 bytes.
constexpr std::uint32_t cbucketMAX = 1u << 24;
static_assert(static_cast<std::uint64_t>(cbBUCKET) * cbucketMAX == 1u << 29);

// The value an entry gives against the window, if any.
inline bool FBound(const HASHD& hashd, VAL valAlpha, VAL valBeta, VAL* pval) {
    const VAL val = hashd.val;
    if (hashd.hbf & hbfUPPER) {
        if (hashd.hbf & hbfLOWER) {
            *pval = val;
            return true;
        }
        if (val <= valAlpha) {
            *pval = valAlpha;
            return true;
        }
        return false;
    }
    if ((hashd.hbf & hbfLOWER) && val >= valBeta) {
        *pval = valBeta;
        return true;
    }
    return false;
}

inline bool FSameMove(const HASHD& hashdA, const HASHD& hashdB) {
    return hashdA.isqFrom == hashdB.isqFrom && hashdA.isqTo == hashdB.isqTo &&
           hashdA.pcPromote == hashdB.pcPromote;
}

// An entry's data after a store of the value, bound and depth: the move
// when one is given; without one the old move stays for the same position
// (fSameKey) and is cleared for another. The age is the caller's.
inline HASHD HashdStored(HASHD hashd, bool fSameKey, std::int16_t val, std::uint8_t hbf,
                         int plyDepth, const CM* pcm) {
    hashd.val = val;
    hashd.hbf = hbf;
    hashd.plyDepth = static_cast<std::int8_t>(plyDepth);
    if (pcm != nullptr) {
        hashd.isqFrom = static_cast<std::int8_t>(pcm->isqFrom);
        hashd.isqTo = static_cast<std::int8_t>(pcm->isqTo);
        hashd.pcPromote = static_cast<std::int8_t>(pcm->cmf & cmfPROMOTE);
    } else if (!fSameKey) {
        hashd.isqFrom = isqNIL;
    }
    return hashd;
}

}  // namespace

int FInitHashe(CON*, std::int32_t cbMax) {
    bool fCut;
    const std::uint32_t n = CentryOfBudget(cbMax, cbBUCKET, cbucketMAX, &fCut);
    const int cb = static_cast<int>(static_cast<std::uint64_t>(cbBUCKET) * n);
    VPrSendComment("%d bytes main hash memory%s", cb, fCut ? " (cut to the largest table)" : "");
    VFreeZeroed(rghashe, sizeof(HASHE) * 2ULL * cbucket);  // a second start-up (the tests)
    rghashe = static_cast<HASHE*>(PvAllocZeroed(static_cast<std::size_t>(cb), true));
    cbucket = 0;
    if (rghashe == nullptr) {
        VPrSendComment("Can't allocate hash memory: %d bytes", cb);
        return 0;
    }
    cbucket = n;
    maskBucket = n - 1;
    fHasheWritten.store(false, std::memory_order_relaxed);  // the system's zero pages: cleared already
    return 1;
}

// A table nothing has been stored in since it was allocated or last cleared
// still reads as zeros: clearing it again would only cost time (and, for a
// fresh table, make the system supply all its pages now). Every write goes
// through VStoreHashe, which marks the table.
void VClearHashe() {
    if (rghashe == nullptr || !fHasheWritten.load(std::memory_order_relaxed))
        return;
    std::memset(static_cast<void*>(rghashe), 0, sizeof(HASHE) * 2ULL * cbucket);
    fHasheWritten.store(false, std::memory_order_relaxed);
}

std::uint32_t CbucketHashe() { return cbucket; }

int FHasheOfBudget(std::int32_t cbMax) {
    bool fCut;
    return CentryOfBudget(cbMax, cbBUCKET, cbucketMAX, &fCut) == cbucket;
}

HASHE* PhasheBucket(HASHK hashk) { return &rghashe[2 * (hashk & maskBucket)]; }

namespace {

// Each entry is read once, both its words, and judged by that reading.
inline int FProbe(STE* pste, int fCutoffAllowed, VAL* pval) {
    pste->phashe0 = nullptr;
    pste->phashe1 = nullptr;
    const HASHK hashk = pste->hashk;
    HASHE* phashe0 = PhasheBucket(hashk);
    HASHE* phashe1 = phashe0 + 1;
    const std::uint64_t wData1 = WLoadWord(&phashe1->wData);
    const HASHD hashd1 = HashdOfWord(wData1);
    if ((WLoadWord(&phashe1->wCheck) ^ wData1) == hashk) {
        if (hashd1.plyDepth >= pste->plyDepth && FBound(hashd1, pste->valAlpha, pste->valBeta, pval))
            return fCutoffAllowed;
        if (hashd1.isqFrom != isqNIL)
            pste->phashe1 = phashe1;
    }
    const std::uint64_t wData0 = WLoadWord(&phashe0->wData);
    const HASHD hashd0 = HashdOfWord(wData0);
    if ((WLoadWord(&phashe0->wCheck) ^ wData0) == hashk) {
        if (hashd0.plyDepth >= pste->plyDepth && FBound(hashd0, pste->valAlpha, pste->valBeta, pval))
            return fCutoffAllowed;
        if (hashd0.isqFrom != isqNIL && (pste->phashe1 == nullptr || !FSameMove(hashd0, hashd1)))
            pste->phashe0 = phashe0;
    }
    return 0;
}

}  // namespace

int FProbeHashe(CON*, STE* pste, int fCutoffAllowed, VAL* pval) {
    return FProbe(pste, fCutoffAllowed, pval);
}

int FProbeHasheShared(CON*, STE* pste, int fCutoffAllowed, VAL* pval) {
    return FProbe(pste, fCutoffAllowed, pval);
}

void VStoreHashe(CON*, STE* pste, VAL val, int hbfKind, const CM* pcm) {
    // A store needs the table, a bound kind, a score inside the search's
    // window, a depth the entry's 8 bits hold, and a move on the board.
    AssertDebug(rghashe != nullptr);
    AssertDebug(hbfKind == hbfUPPER || hbfKind == hbfLOWER || hbfKind == hbfEXACT);
    AssertDebug(val >= -valINFINITY && val <= valINFINITY);
    AssertDebug(pste->plyDepth >= 0 && pste->plyDepth <= INT8_MAX);
    AssertDebug(pcm == nullptr || (FIsqOnBoard(pcm->isqFrom) && FIsqOnBoard(pcm->isqTo)));
    // Only the first store writes the flag: a word that every thread wrote
    // at every store would bounce between their caches, with the table's
    // address and size beside it, which every probe reads.
    if (!fHasheWritten.load(std::memory_order_relaxed))
        fHasheWritten.store(true, std::memory_order_relaxed);
    std::int16_t valStore = static_cast<std::int16_t>(val);
    std::uint8_t hbf = static_cast<std::uint8_t>(hbfKind);
    if (val >= valMATEBAND) {
        if (hbfKind & hbfLOWER) {
            valStore = valMATEBAND;
            hbf = hbfLOWER;
        } else {
            hbf = 0;
        }
    } else if (val <= -valMATEBAND) {
        if (hbfKind & hbfUPPER) {
            valStore = -valMATEBAND;
            hbf = hbfUPPER;
        } else {
            hbf = 0;
        }
    }
    const HASHK hashk = pste->hashk;
    HASHE* phashe0 = PhasheBucket(hashk);
    HASHE* phashe1 = phashe0 + 1;
    const std::uint64_t wData1 = WLoadWord(&phashe1->wData);
    const bool fSameKey1 = (WLoadWord(&phashe1->wCheck) ^ wData1) == hashk;
    VWriteHashe(phashe1, hashk,
                HashdStored(HashdOfWord(wData1), fSameKey1, valStore, hbf, pste->plyDepth, pcm));
    const std::uint8_t seq = static_cast<std::uint8_t>(seqSearch);
    const std::uint64_t wData0 = WLoadWord(&phashe0->wData);
    const HASHD hashd0 = HashdOfWord(wData0);
    if (hashd0.seq != seq || pste->plyDepth > hashd0.plyDepth) {
        const bool fSameKey0 = (WLoadWord(&phashe0->wCheck) ^ wData0) == hashk;
        HASHD hashd = HashdStored(hashd0, fSameKey0, valStore, hbf, pste->plyDepth, pcm);
        hashd.seq = seq;
        VWriteHashe(phashe0, hashk, hashd);
    }
}
