// smp.cpp: the search's helper threads (search.h tells the scheme). Each
// helper waits on its own event between searches; the engine thread gives
// it the root, starts it, and at the end of its own deepening raises one
// stop word that every helper reads at its poll, then waits for each to
// say it has stopped.
#include <atomic>
#include <new>

#include "frontend/prot_i.h"
#include "platform/winlayer.h"
#include "search/level.h"
#include "search/search.h"

namespace {

struct HELPER {
    CON* pcon;  // its own context
    EVENT evGo;     // a search is to start
    EVENT evDone;   // its search has ended
    std::atomic<std::uint64_t> cnode{0};  // its nodes so far in this search
};

// Made as the setting asks for them (engine thread), and never destroyed:
// their threads wait on them until the process ends.
HELPER* rgphelper[cthreadMAX - 1];
int chelperMade = 0;
int chelperUsed = 0;
// The helpers the current (or last) search started, the first of the used
// ones, and whether they run (engine thread only).
int chelperSearch = 0;
bool fHelpersRunning = false;
std::atomic<bool> fStopHelpers{false};

void DwHelper(void* pv) {
    HELPER* phelper = static_cast<HELPER*>(pv);
    for (;;) {
        phelper->evGo.VWait();
        VSearchHelper(phelper->pcon);
        phelper->cnode.store(phelper->pcon->cnode, std::memory_order_relaxed);
        phelper->evDone.VSet();
    }
}

// A helper's context, its thread and its events; false when one of them
// cannot be had.
bool FMakeHelper(int ithread) {
    void* pv = PvAllocZeroed(sizeof(CON));
    if (pv == nullptr)
        return false;
    HELPER* phelper = new (std::nothrow) HELPER;
    if (phelper == nullptr) {
        VFreeZeroed(pv, sizeof(CON));
        return false;
    }
    phelper->pcon = new (pv) CON;
    phelper->pcon->ithread = ithread;
    rgphelper[ithread - 1] = phelper;
    if (!FStartThread(DwHelper, phelper)) {
        rgphelper[ithread - 1] = nullptr;
        delete phelper;
        VFreeZeroed(pv, sizeof(CON));
        return false;
    }
    return true;
}

// A helper's search: the main search's root position and repetitions, and
// its limits on the root moves; one line, no output, no clock.
void VSetUpHelper(CON* pconHelper, const CON* pcon) {
    VCopyPosition(pconHelper, pcon);
    pconHelper->rghashkRep = pcon->rghashkRep;
    pconHelper->crepUsed = pcon->crepUsed;
    // The root moves of "searchmoves"; no other limit: the engine thread
    // stops the helper.
    pconHelper->lim = LIMITS{};
    pconHelper->lim.tmUs = tmNONE;
    pconHelper->lim.tmMove = tmNONE;
    pconHelper->lim.ccmRootOnly = pcon->lim.ccmRootOnly;
    pconHelper->lim.rgcmRootOnly = pcon->lim.rgcmRootOnly;
    pconHelper->fLowPriority = pcon->fLowPriority;
    pconHelper->rgste[0].ccmPv = 0;
    pconHelper->rgpvl[0].ccm = 0;
    pconHelper->cpvlWanted = 1;
    pconHelper->cpvl = 1;
    pconHelper->ipvl = 0;
    pconHelper->smode = smodeAnalyze;
    pconHelper->fPost = 0;
    pconHelper->fAbort = 0;
    pconHelper->fTimeout = 0;
    pconHelper->cnode = 0;
    pconHelper->cnodePoll = cnodePOLL;
    pconHelper->fSharedSearch = 1;
}

}  // namespace

int CthreadSetThreads(int cthread) {
    Assert(!fHelpersRunning);
    const int chelperWanted = (cthread < 1 ? 1 : (cthread > cthreadMAX ? cthreadMAX : cthread)) - 1;
    while (chelperMade < chelperWanted && FMakeHelper(chelperMade + 1))
        chelperMade++;
    if (chelperMade < chelperWanted)
        VPrSendComment("only %d search threads could be started", chelperMade + 1);
    chelperUsed = chelperWanted < chelperMade ? chelperWanted : chelperMade;
    return chelperUsed + 1;
}

int CthreadSearch() { return chelperUsed + 1; }

// A level plays on the engine thread alone: its moves stay those of its
// seed, and its strength that of its calibration.
void VStartHelpers(CON* pcon) {
    if (pcon->ithread != 0)
        return;
    pcon->fSharedSearch = chelperUsed > 0 && !FLevelOn();
    chelperSearch = pcon->fSharedSearch ? chelperUsed : 0;
    if (chelperSearch == 0)
        return;
    VClearBusy();
    fStopHelpers.store(false, std::memory_order_relaxed);
    for (int ihelper = 0; ihelper < chelperSearch; ihelper++) {
        HELPER* phelper = rgphelper[ihelper];
        VSetUpHelper(phelper->pcon, pcon);
        phelper->cnode.store(0, std::memory_order_relaxed);
        phelper->evGo.VSet();
    }
    fHelpersRunning = true;
}

void VStopHelpers() {
    if (!fHelpersRunning)
        return;
    fStopHelpers.store(true, std::memory_order_relaxed);
    for (int ihelper = 0; ihelper < chelperSearch; ihelper++)
        rgphelper[ihelper]->evDone.VWait();
    fHelpersRunning = false;
}

std::uint64_t CnodeOfSearch(const CON* pcon) {
    std::uint64_t cnode = pcon->cnode;
    if (pcon->ithread == 0) {
        for (int ihelper = 0; ihelper < chelperSearch; ihelper++)
            cnode += rgphelper[ihelper]->cnode.load(std::memory_order_relaxed);
    }
    return cnode;
}

void VPollHelper(CON* pcon) {
    const unsigned ihelper = static_cast<unsigned>(pcon->ithread) - 1;
    AssertDebug(ihelper < static_cast<unsigned>(chelperMade));
    HELPER* phelper = ihelper < static_cast<unsigned>(cthreadMAX - 1) ? rgphelper[ihelper] : nullptr;
    if (phelper == nullptr)
        return;
    phelper->cnode.store(pcon->cnode, std::memory_order_relaxed);
    if (fStopHelpers.load(std::memory_order_relaxed))
        pcon->fAbort = 1;
}

std::uint64_t rghashkBusy[chashkBUSY];

void VClearBusy() {
    for (std::uint64_t& hashk : rghashkBusy)
        VStoreWord(&hashk, 0);
}
