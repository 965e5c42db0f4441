// ethread.h: the engine thread, its one-line mailbox, the engine command
// table, and the engine-side protocol routines (prot_e).
#pragma once

#include <cstdint>

#include "platform/winlayer.h"

struct CON;

// Engine command handler: context, unsplit line, tokens, token count, and
// fThinking (1 when called from inside a search). Returns 0 when the line has
// been dealt with (and hevReady set), nonzero (only inside a search) to have
// the search stop and the line run again at top level.
using PFNECMD = int (*)(CON* pcon, const char* szLine, char** argv, int argc, int fThinking);

struct ECMD {
    const char* sz;
    int cszMin;
    int cszMax;
    PFNECMD pfn;
};

// The engine command table: cecmdENGINE commands, ended by a row without a
// command word.
inline constexpr int cecmdENGINE = 24;
extern const ECMD rgecmd[];

// The table the engine loop and the poll look lines up in: rgecmd unless
// another was installed (the tests install their own) before the engine
// thread starts.
void VUseEngineTable(const ECMD* prgecmd);

// 1 when the engine's position came from an accepted setup.
extern int fValidPosition;

// Starts the engine (PvPrEngineInit) and its thread. Returns 0 on failure:
// start-up reports its own failures, and a thread that cannot be created is
// reported here ("Can't create the engine thread"). The two events are made first; they are never destroyed, because the
// process ends while the engine thread may be waiting on them.
int FInitEngineThread(int argc, char** argv);

// Starts the engine thread on an initialised context (FInitEngineThread's
// last step; the tests start a thread this way without the engine start-up).
// Returns 0 when the thread cannot be created.
int FStartEngineThread(CON* pcon);

// Waits until the engine thread has taken the previous line, then posts this
// one: formatted into 2048 bytes, cut at its first newline and then to the
// mailbox's 1023 characters. Main thread only.
__attribute__((format(printf, 1, 2))) void VSendToEngine(const char* szFmt, ...);

// The engine thread's routine.
void DwEngine(void* pv);

// Marks the mailbox free for the next line.
void VSetReady();

// The in-search poll: if a line waits, run it with fThinking = 1; when its
// handler asks the search to stop, set fAbort and leave the line waiting.
// Does nothing when there is no engine thread (profile mode).
void VPollEngine(CON* pcon);

// Runs one line through the engine table as the engine loop does. Returns the
// handler's result, or 0 after an internal error or for an empty line (both
// set hevReady, so the front end's next line is not held up for ever).
// Shared by the loop and the poll; engine thread only.
int FRunEngineLine(CON* pcon, const char* szLine, int fThinking);

// prot_e: engine-side work behind the commands.
void* PvPrEngineInit(int argc, char** argv);
void VPrAbort(CON* pcon);
int FPrAdvance(CON* pcon, const char* szMove);
int FPrPonderHit(CON* pcon, const char* szMove, int tmUs, int tmThem);
void VPrUndoMove(CON* pcon);
void VPrHint(CON* pcon);
void VPrAnalyze(CON* pcon);
void VPrSetPost(CON* pcon, int f);
void VPrSetPonder(CON* pcon, int f);
void VPrMoveNow(CON* pcon);
void VPrDrawOffered(CON* pcon);
void VPrRating(CON* pcon, long lMine, long lOpp);
void VPrIcs(CON* pcon, const char* szServer);
int FPrSetboard(CON* pcon, const char* szFen);
void VPrSetTimeControl(CON* pcon, int cMoves, int tmBase, int tmInc);
void VPrThink(CON* pcon, int tmUs, int tmThem);

struct STAT {  // status snapshot of a running search
    TM tmElapsed;
    std::uint64_t cnode;
    int plyIter;
    int ccmLeft;
    int ccmRoot;
    char szCmRoot[16];
};
int FPrStatus(CON* pcon, STAT* pstat);

// engine (engine_thread): takes the last move of the game record back by
// replaying the game from its start FEN.
void VUndoMove(CON* pcon);
