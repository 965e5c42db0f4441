// fuzz_frontend.cpp: the front end's input loop fed arbitrary lines while the
// engine thread runs. The engine is started once as with "-b0 -ht0 -hp0" (no
// book, the smallest tables). Each input begins a new game with a depth
// limit of 3 and 2 seconds a move, is read through standard input by the
// real input loop, and ends with aborts that leave the engine thread idle.
// A failed internal assertion, a line the engine's table refuses (the
// front end must only post lines it accepts) or a hang is a fault.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine_thread/ethread.h"
#include "frontend/winboard.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

// The engine's standard output goes into a pipe that this thread reads.
struct WATCH {
    std::mutex mtx;
    std::condition_variable cv;
    long iSyncSeen = -1;
    std::string szFault;  // the first output line that shows a fault
};
WATCH& watch = *new WATCH;  // never destroyed: the reader runs to the end

void VReadOutput(int fdRead) {
    std::FILE* pfile = fdopen(fdRead, "r");
    FUZZ_CHECK(pfile != nullptr);
    char* pchLine = nullptr;
    std::size_t cchBuf = 0;
    ssize_t cch;
    while ((cch = getline(&pchLine, &cchBuf, pfile)) >= 0) {
        const std::string szLine(pchLine, static_cast<std::size_t>(cch));
        std::lock_guard lk(watch.mtx);
        long iSync;
        if (std::sscanf(szLine.c_str(), "#fuzz-sync %ld", &iSync) == 1) {
            watch.iSyncSeen = iSync;
            watch.cv.notify_all();
        } else if (watch.szFault.empty() &&
                   (szLine.rfind("Assert Failed", 0) == 0 || szLine.rfind("Error (internal error", 0) == 0 ||
                    szLine.rfind("info string internal error", 0) == 0)) {
            watch.szFault = szLine;
        }
    }
}

void VRedirectOutput() {
    int rgfd[2];
    FUZZ_CHECK(pipe(rgfd) == 0);
    std::fflush(stdout);
    dup2(rgfd[1], 1);
    close(rgfd[1]);
    std::thread(VReadOutput, rgfd[0]).detach();
}

// Everything written before this call has been read by the watcher.
void VSyncOutput() {
    static long iSync = 0;
    iSync++;
    char sz[48];
    const int cch = std::snprintf(sz, sizeof sz, "#fuzz-sync %ld\n", iSync);
    VWriteStdout(sz, cch);
    std::unique_lock lk(watch.mtx);
    watch.cv.wait(lk, [] { return watch.iSyncSeen >= iSync; });
}

void VLine(const char* sz) { FUZZ_CHECK(FHandleWbLine(sz)); }

// Standard input for the input loop: the input's bytes, then its end.
void VFeedStdin(const std::uint8_t* pb, std::size_t cb) {
    int rgfd[2];
    FUZZ_CHECK(pipe(rgfd) == 0);
    std::size_t cbDone = 0;
    while (cbDone < cb) {
        const ssize_t cbWritten = write(rgfd[1], pb + cbDone, cb - cbDone);
        FUZZ_CHECK(cbWritten > 0);
        cbDone += static_cast<std::size_t>(cbWritten);
    }
    close(rgfd[1]);
    dup2(rgfd[0], 0);
    close(rgfd[0]);
    std::clearerr(stdin);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VInitProcess();
    VRedirectOutput();
    static char szName[] = "tolvex", szBook[] = "-b0", szHash[] = "-ht0", szPawn[] = "-hp0";
    static char* rgszArg[] = {szName, szBook, szHash, szPawn, nullptr};
    FUZZ_CHECK(FInitEngineThread(4, rgszArg));
    fEngineStarted = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb) {
    // A pipe takes this much without a reader.
    if (cb > 16384)
        return 0;
    // Each input starts an xboard session; one that began with "uci" spoke
    // UCI to its end (its internal errors come as info strings).
    fUci = 0;
    fEditMode = 0;
    fAnalyze = 0;
    fForce = 0;
    iProtover = 1;
    tmMyTime = tmOppTime = 2000;
    VLine("new");
    VLine("hard");
    VLine("nopost");
    VLine("sd 3");
    VLine("st 2");

    VFeedStdin(pb, cb);
    VReadFromWinboard();
    while (std::getc(stdin) != EOF) {
    }
    std::clearerr(stdin);

    // The first abort stops any search (the engine runs it again at top
    // level); each later line waits until the one before it is done.
    VSendToEngine("abort");
    VSendToEngine("abort");
    VSendToEngine("abort");
    // A table that "memory" made large would have every later input's "new"
    // clear all of it: back to the smallest that "memory" makes.
    if (CbucketHashe() > static_cast<std::uint32_t>(cbMEGABYTE / cbBUCKET))
        VLine("memory 1");
    VSyncOutput();
    std::lock_guard lk(watch.mtx);
    if (!watch.szFault.empty()) {
        std::fprintf(stderr, "fuzz: the engine wrote: %s", watch.szFault.c_str());
        FUZZ_CHECK(false);
    }
    return 0;
}
