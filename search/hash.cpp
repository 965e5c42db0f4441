// hash.cpp: the transposition table. Each 32-byte bucket holds a
// depth-preferred entry (0), kept while it is deeper or from the current
// pass, and an always-replaced entry (1). Mate scores are kept only as
// bounds, so no stored value depends on the ply where it was found.
#include <cstring>

#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "search/search.h"

std::uint32_t seqSearch = 0;

namespace {

HASHE* rghashe = nullptr;
std::uint32_t cbucket = 0;
std::uint32_t maskBucket = 0;
bool fHasheWritten = false;  // something has been stored since the last clear

// The largest table the doubling can size: 2^24 buckets, 2^29 bytes.
constexpr std::uint32_t cbucketMAX = 1u << 24;
static_assert(static_cast<std::uint64_t>(cbBUCKET) * cbucketMAX == 1u << 29);

// The value an entry gives against the window, if any.
inline bool FBound(const HASHE* phashe, VAL valAlpha, VAL valBeta, VAL* pval) {
    const VAL val = phashe->val;
    if (phashe->hbf & hbfUPPER) {
        if (phashe->hbf & hbfLOWER) {
            *pval = val;
            return true;
        }
        if (val <= valAlpha) {
            *pval = valAlpha;
            return true;
        }
        return false;
    }
    if ((phashe->hbf & hbfLOWER) && val >= valBeta) {
        *pval = valBeta;
        return true;
    }
    return false;
}

inline bool FSameMove(const HASHE* phasheA, const HASHE* phasheB) {
    return phasheA->isqFrom == phasheB->isqFrom && phasheA->isqTo == phasheB->isqTo &&
           phasheA->pcPromote == phasheB->pcPromote;
}

inline void VWriteEntry(HASHE* phashe, HASHK hashk, std::int16_t val, std::uint8_t hbf,
                        int plyDepth, const CM* pcm) {
    phashe->val = val;
    phashe->hbf = hbf;
    phashe->plyDepth = static_cast<std::int8_t>(plyDepth);
    if (pcm != nullptr) {
        phashe->isqFrom = static_cast<std::int8_t>(pcm->isqFrom);
        phashe->isqTo = static_cast<std::int8_t>(pcm->isqTo);
        phashe->pcPromote = static_cast<std::int8_t>(pcm->cmf & cmfPROMOTE);
    } else if (phashe->hashk != hashk) {
        phashe->isqFrom = isqNIL;
    }
    phashe->hashk = hashk;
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
    fHasheWritten = false;  // the system's zero pages: cleared already
    return 1;
}

// A table nothing has been stored in since it was allocated or last cleared
// still reads as zeros: clearing it again would only cost time (and, for a
// fresh table, make the system supply all its pages now). Every write goes
// through VStoreHashe, which marks the table.
void VClearHashe() {
    if (rghashe == nullptr || !fHasheWritten)
        return;
    std::memset(static_cast<void*>(rghashe), 0, sizeof(HASHE) * 2ULL * cbucket);
    fHasheWritten = false;
}

std::uint32_t CbucketHashe() { return cbucket; }

int FHasheOfBudget(std::int32_t cbMax) {
    bool fCut;
    return CentryOfBudget(cbMax, cbBUCKET, cbucketMAX, &fCut) == cbucket;
}

HASHE* PhasheBucket(HASHK hashk) { return &rghashe[2 * (hashk & maskBucket)]; }

int FProbeHashe(CON*, STE* pste, int fCutoffAllowed, VAL* pval) {
    pste->phashe0 = nullptr;
    pste->phashe1 = nullptr;
    const HASHK hashk = pste->hashk;
    HASHE* phashe0 = PhasheBucket(hashk);
    HASHE* phashe1 = phashe0 + 1;
    if (phashe1->hashk == hashk) {
        if (phashe1->plyDepth >= pste->plyDepth &&
            FBound(phashe1, pste->valAlpha, pste->valBeta, pval))
            return fCutoffAllowed;
        if (phashe1->isqFrom != isqNIL)
            pste->phashe1 = phashe1;
    }
    if (phashe0->hashk == hashk) {
        if (phashe0->plyDepth >= pste->plyDepth &&
            FBound(phashe0, pste->valAlpha, pste->valBeta, pval))
            return fCutoffAllowed;
        if (phashe0->isqFrom != isqNIL &&
            (pste->phashe1 == nullptr || !FSameMove(phashe0, phashe1)))
            pste->phashe0 = phashe0;
    }
    return 0;
}

void VStoreHashe(CON*, STE* pste, VAL val, int hbfKind, const CM* pcm) {
    // A store needs the table, a bound kind, a score inside the search's
    // window, a depth the entry's 8 bits hold, and a move on the board.
    AssertDebug(rghashe != nullptr);
    AssertDebug(hbfKind == hbfUPPER || hbfKind == hbfLOWER || hbfKind == hbfEXACT);
    AssertDebug(val >= -valINFINITY && val <= valINFINITY);
    AssertDebug(pste->plyDepth >= 0 && pste->plyDepth <= INT8_MAX);
    AssertDebug(pcm == nullptr || (FIsqOnBoard(pcm->isqFrom) && FIsqOnBoard(pcm->isqTo)));
    fHasheWritten = true;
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
    VWriteEntry(phashe0 + 1, hashk, valStore, hbf, pste->plyDepth, pcm);
    const std::uint8_t seq = static_cast<std::uint8_t>(seqSearch);
    if (phashe0->seq != seq || pste->plyDepth > phashe0->plyDepth) {
        VWriteEntry(phashe0, hashk, valStore, hbf, pste->plyDepth, pcm);
        phashe0->seq = seq;
    }
}
