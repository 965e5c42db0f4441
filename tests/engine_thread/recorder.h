// recorder.h: engine command handlers for tests that record the lines the
// engine thread takes, and a way to wait until it has taken them all.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine_thread/ethread.h"
#include "frontend/prot_i.h"

namespace recorder {

// Never destroyed: the engine thread outlives the test's static objects.
inline std::mutex& mtx = *new std::mutex;
inline std::condition_variable& cv = *new std::condition_variable;
inline std::vector<std::string>& rgszLines = *new std::vector<std::string>;  // "line" or "line [thinking]"

inline void VRecord(const std::string& sz) {
    {
        std::lock_guard lk(mtx);
        rgszLines.push_back(sz);
    }
    cv.notify_all();
}

// Records the line (the table frees the mailbox after it).
inline int FEcmdRecord(CON*, const char* szLine, char**, int, int fThinking) {
    VRecord(fThinking ? std::string(szLine) + " [thinking]" : std::string(szLine));
    return 0;
}

// Posts "sync" (which must be recorded by FEcmdRecord) and waits until the
// engine thread has taken it: every line posted before it has then been run.
// Returns those lines and forgets them.
inline std::vector<std::string> RgszSync() {
    VSendToEngine("sync");
    std::unique_lock lk(mtx);
    const bool fSynced = cv.wait_for(lk, std::chrono::seconds(120),
                                     [] { return !rgszLines.empty() && rgszLines.back() == "sync"; });
    EXPECT_TRUE(fSynced) << "the engine thread did not take the sync line";
    std::vector<std::string> rgsz;
    rgsz.swap(rgszLines);
    if (fSynced)
        rgsz.pop_back();
    return rgsz;
}

// An engine command table for tests of what a front end sends: every
// command of the engine's own table, recorded whatever its token count (a
// line the engine does not know is reported as an internal error, not
// recorded), and "sync" for RgszSync. Install it with VUseEngineTable
// before the engine thread starts.
inline const ECMD* PrgecmdRecordAll() {
    using RGECMD = std::array<ECMD, cecmdENGINE + 2>;
    static const RGECMD rgecmdRec = [] {
        RGECMD rgecmd0{};
        int iecmd = 0;
        for (const ECMD* pecmd = rgecmd; pecmd->sz != nullptr; pecmd++)
            rgecmd0[iecmd++] = {pecmd->sz, 1, cszTOKENS, 0, 0, FEcmdRecord};
        rgecmd0[iecmd++] = {"sync", 1, 1, 0, 0, FEcmdRecord};
        rgecmd0[iecmd] = {nullptr, 0, 0, 0, 0, nullptr};
        return rgecmd0;
    }();
    return rgecmdRec.data();
}

}  // namespace recorder
