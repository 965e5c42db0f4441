// ethread.h: the engine thread, its one-line mailbox, the engine command
// table, and the engine-side protocol routines (prot_e).
#pragma once

#include <cstdint>

#include "platform/winlayer.h"

struct CON;

// Engine command handler: context, unsplit line, tokens, token count, and
// fThinking (1 when called from inside a search). Returns 0 when the line has
// been dealt with, nonzero (only inside a search) to have the search stop and
// the line run again at top level.
using PFNECMD = int (*)(CON* pcon, const char* szLine, char** argv, int argc, int fThinking);

// A row of the engine command table: the command word, its least and
// greatest token count, and the row's contract (ethread.cpp): fTopOnly, the
// line stops a search to run at top level; fSetsReady, the handler sets
// hevReady itself (else the table does when the handler has returned 0).
struct ECMD {
    const char* sz;
    int cszMin;
    int cszMax;
    int fTopOnly;
    int fSetsReady;
    PFNECMD pfn;
};

// The engine command table: cecmdENGINE commands (the xboard front end's 25,
// "option" among them, which carries both front ends' settings; the UCI
// front end's 6; and "quit", the last line of both), ended by a row without
// a command word.
inline constexpr int cecmdENGINE = 32;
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

// Waits at most tmWait milliseconds for a line, and runs it as the poll
// does. False, at once, when there is no engine thread (profile mode).
bool FPollEngineFor(CON* pcon, TM tmWait);

// After an infinite or pondering UCI search has ended by itself: runs the
// lines that come as the poll would, until one ends the search ("stop",
// "ponderhit", or a line that needs the position). Returns at once without
// an engine thread.
void VAwaitEndOfSearch(CON* pcon);

// The end of the session (quit, or the end of input): posts the engine line
// "quit" and waits until the engine thread has run it, so that every answer
// owed to the lines before it has been written, a UCI search's "bestmove"
// among them. Waits at most tmWait milliseconds in all, for an engine thread
// busy with a long line. Main thread only; nothing without an engine thread.
void VFinishEngine(TM tmWait);

// Waits until the engine thread has taken the last line posted, as
// VSendToEngine does before it posts, and leaves the mailbox free: the
// engine has then taken every earlier line (and is searching, if one of
// them started a search). Posts nothing. Main thread only.
void VWaitEngineReady();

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

// prot_e, for a UCI interface. The position it sends: the set-up FEN and the
// number of moves that follow, then the moves, any number at a time. While
// they agree with the game record's own moves the game is kept (and with it
// the tables); from the first one that differs, or when the record holds
// more, the position is set up afresh, which clears the tables. A move that
// is refused is reported, and it and the moves after it are ignored.
void VPrPositionStart(CON* pcon, const char* szFen, int cmove);
void VPrPositionMoves(CON* pcon, char** rgszMove, int cszMove);

// The numbers "go" takes, by their UCI names: a clock or a time (below zero:
// a flag that has fallen, read as 0), the moves to go, the depth, the nodes
// and the moves of a mate (each at least 1). The front end checks a UCI go
// against them and passes on the good ones by name.
enum : int { igoWTIME, igoBTIME, igoWINC, igoBINC, igoMOVESTOGO, igoMOVETIME, igoDEPTH, igoNODES,
             igoMATE, cgoNUMBERS };
extern const char* const rgszGoNumber[cgoNUMBERS];
constexpr bool FGoTime(int igo) { return igo <= igoBINC || igo == igoMOVETIME; }

// The limits of a search from the words of a "go" line after "go": "think",
// "infinite" or "ponder", then NAME NUMBER pairs of rgszGoNumber's, then
// "searchmoves" and the moves: the clocks and the increment of the side to
// move (a search with only the other side's clock is timed, on a clock of
// 0: it moves at once; one with neither clock nor time per move has no time
// limit), the moves to go, the time per move, the depth, the nodes, the mate
// and the root moves (the legal ones named; the others are said). A
// node-limited search starts from an empty table, so that the same search
// gives the same result every time.
void VPrSetGoLimits(CON* pcon, char** argv, int argc);
// The moves per period of a conventional control under which the budget
// sees exactly cmovesToGo moves left in this game position; 0 when no
// period the control can hold does (the moves to go are then not taken).
int CmovePeriodForMovesToGo(const CON* pcon, int cmovesToGo);
void VPrThinkUci(CON* pcon);
void VPrStop(CON* pcon);
int FPrUciPonderHit(CON* pcon);
inline constexpr int cbMEGABYTE = 1 << 20;
inline constexpr int cMbHASHMAX = 512;  // the largest table the doubling sizes

// prot_e: the settings ("option WORD VALUE", the value the rest of the line,
// as the front end has checked it): "hash MB", "resign 0|1", "book 0|1",
// "bookfile FILE", "clearhash", "multipv N", "analysemode 0|1",
// "moveoverhead MS", "threads N". fThinking: the line came inside a search;
// a setting the search reads only at its start or its end, or MultiPV,
// takes effect at once, any other is kept until the search has ended. A new table is made
// only when its size changes; a book that cannot be compiled is reported as
// an error ("book unchanged", "book stays off") and the book in use stays.
// Returns 0 for a word it does not know.
int FPrSetting(CON* pcon, const char* szWord, const char* szValue, int fThinking);
// Makes the changes kept during a search, in the order they came, once it
// has ended (the engine loop after each line, and the think driver before
// it ponders on its move); then switches on a book that had to be compiled.
void VPrApplyKeptSettings(CON* pcon);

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
// Keeps the first ccmKeep moves of the game record (all when it holds no
// more), replayed from its start FEN.
void VTruncateGame(CON* pcon, int ccmKeep);
