// ethread.cpp: the engine thread, its one-line mailbox and the engine command
// table. The front end posts a line with VSendToEngine; the engine thread (or
// the search's poll) takes it, looks its first word up in the table and runs
// the handler, which sets hevReady once it is done with the line.
//
// The mailbox needs no lock of its own: the front end writes it only between
// its wait for hevReady and its setting of hevLine, and the engine thread
// reads it only between a taken hevLine and its setting of hevReady. The
// events' own locks order the two threads' accesses.
#include "engine_thread/ethread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frontend/winboard.h"
#include "position/position.h"

// ---------------------------------------------------------------------------
// The engine command table. Rows: command word, least and greatest token
// count (the command word included), handler. Looked up top to bottom by
// exact comparison; ended by a row without a command word. The handlers are
// defined above the table, here, as they are added.

const ECMD rgecmd[] = {
    {nullptr, 0, 0, nullptr},
};

// ---------------------------------------------------------------------------

int fValidPosition;

static char szMailbox[cchLINE];

// Set when a line waits in the mailbox / when the mailbox may be written.
// Made once and never destroyed (see FInitEngineThread).
static EVENT* phevLine;
static EVENT* phevReady;

// Set once the engine thread has been created; the poll does nothing without
// it (the profile mode searches on the main thread with no mailbox in use).
static std::atomic<bool> fEngineThread{false};

static std::atomic<const ECMD*> prgecmdActive{rgecmd};

void VUseEngineTable(const ECMD* prgecmd) { prgecmdActive.store(prgecmd); }

static void VCreateEvents() {
    if (!phevLine) {
        phevLine = new EVENT;
        phevReady = new EVENT;
    }
}

void VSetReady() { phevReady->VSet(); }

int FRunEngineLine(CON* pcon, const char* szLine, int fThinking) {
    // Two copies: one kept whole for the handler and the error messages, one
    // split into tokens. The mailbox itself stays as it is, so that a line
    // whose handler stops the search can be run again.
    char szWhole[cchLINE];
    char szSplit[cchLINE];
    char* argv[cszTOKENS];
    std::snprintf(szWhole, sizeof szWhole, "%s", szLine);
    std::snprintf(szSplit, sizeof szSplit, "%s", szLine);
    const int argc = CszVectorizeWb(szSplit, argv);
    if (argc == 0) {
        VSetReady();
        return 0;
    }
    const ECMD* pecmd = prgecmdActive.load();
    while (pecmd->sz && std::strcmp(pecmd->sz, argv[0]) != 0)
        pecmd++;
    // The front end only posts lines the table accepts; should one slip
    // through, the error is reported and the mailbox freed all the same.
    const char* szError = nullptr;
    if (!pecmd->sz)
        szError = "internal error #3";
    else if (argc < pecmd->cszMin)
        szError = "internal error #1";
    else if (argc > pecmd->cszMax)
        szError = "internal error #2";
    if (szError) {
        VErrorWb(szError, szWhole);
        VSetReady();
        return 0;
    }
    return pecmd->pfn(pcon, szWhole, argv, argc, fThinking);
}

void DwEngine(void* pv) {
    CON* pcon = static_cast<CON*>(pv);
    VSetReady();  // the mailbox is free for the first line
    for (;;) {
        phevLine->VWait();
        if (FRunEngineLine(pcon, szMailbox, 0)) {
            // Only a handler inside a search asks for this; kept in the same
            // form as the poll's.
            VPrAbort(pcon);
            phevLine->VSet();
        }
    }
}

void VPollEngine(CON* pcon) {
    if (!fEngineThread.load(std::memory_order_relaxed))
        return;
    if (!phevLine->FTest())
        return;
    if (FRunEngineLine(pcon, szMailbox, 1)) {
        // Stop the search; the line stays in the mailbox (the front end is
        // still waiting for hevReady) and runs again at top level.
        VPrAbort(pcon);
        phevLine->VSet();
    }
}

int FStartEngineThread(CON* pcon) {
    VCreateEvents();
    fEngineThread.store(true);
    if (!FStartThread(DwEngine, pcon)) {
        fEngineThread.store(false);
        return 0;
    }
    return 1;
}

int FInitEngineThread(int argc, char** argv) {
    fValidPosition = 1;
    VCreateEvents();
    CON* pcon = static_cast<CON*>(PvPrEngineInit(argc, argv));
    if (!pcon)
        return 0;
    return FStartEngineThread(pcon);
}

void VSendToEngine(const char* szFmt, ...) {
    Assert(phevReady != nullptr);
    phevReady->VWait();
    char szLine[2048];
    va_list args;
    va_start(args, szFmt);
    std::vsnprintf(szLine, sizeof szLine, szFmt, args);
    va_end(args);
    char* pchNewline = std::strchr(szLine, '\n');
    if (pchNewline)
        *pchNewline = '\0';
    // Cut to the mailbox: a line that does not fit keeps its first 1023
    // characters.
    const std::size_t cch = strnlen(szLine, sizeof szMailbox - 1);
    std::memcpy(szMailbox, szLine, cch);
    szMailbox[cch] = '\0';
    phevLine->VSet();
}
