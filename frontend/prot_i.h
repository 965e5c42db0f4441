// prot_i.h: the protocol layer, the one boundary between the engine and the
// front end. Everything below the front end (position, eval, search, book,
// engine thread) that needs the front end uses only what is declared here:
// the output channel and its line size, the senders that give recurring
// protocol lines their form, errors and assertions, the tokenizer and number
// reader that engine lines are read with, the two words both threads share,
// and the engine's start-up entry. This header includes nothing of the front
// end; the front end's own headers include it.
#pragma once

#include <atomic>

struct CON;

// ---------------------------------------------------------------------------
// Output channel (winboard.cpp)

inline constexpr int cchLINE = 1024;   // input, output and mailbox lines
inline constexpr int cszTOKENS = 256;  // tokens kept per line

// Formats one protocol line (at most 1023 characters, cut beyond) and writes
// it with its newline in one write, then flushes. Safe from both threads.
__attribute__((format(printf, 1, 2))) void VSendToWinboard(const char* szFmt, ...);

// "Error (%s): %s".
void VErrorWb(const char* szMessage, const char* szArg);

// "Assert Failed: %s+%d\n" with the file name without extension; exits 1.
[[noreturn]] void VAssertFailedW(const char* szFile, int iLine);

#define Assert(f) ((f) ? (void)0 : VAssertFailedW(__FILE_NAME__, __LINE__))

// An assertion that only Debug builds check (NDEBUG not defined), for checks
// too costly for a release build's search, such as the whole-position check
// after every make and unmake. Otherwise the condition is not evaluated.
#ifdef NDEBUG
#define AssertDebug(f) ((void)sizeof((f) ? 1 : 0))
#else
#define AssertDebug(f) Assert(f)
#endif

// ---------------------------------------------------------------------------
// Reading lines (winboard.cpp)

// Splits sz in place at spaces and tabs (any run of them separates; a
// carriage return belongs to its token) and fills argv. A line of more than
// cszTOKENS tokens keeps its first cszTOKENS tokens: the rest of the line is
// ignored. Returns the number of tokens kept; 0 for an empty line.
int CszVectorizeWb(char* sz, char** argv);

// Reads a decimal integer as the protocol does: optional sign, leading digits,
// stops at the first other character, 0 without digits. Held to the range of
// a 32-bit int, so products of it with small factors cannot overflow a long.
long LReadNumber(const char* sz);

// ---------------------------------------------------------------------------
// Shared with the engine thread (winboard.cpp)

// Side to move as the front end sees it; the think driver flips it after
// each engine move. Protocol version from protover (below 2 stored as 1),
// read by the senders to choose the form of the move line.
extern std::atomic<int> coToMove;
extern std::atomic<int> iProtover;

// 1 for a UCI session: the front end sets it once, when the first command
// it reads is "uci", before it posts any engine line of that session. The
// senders below write their lines in that protocol's form, and the think
// driver and the book leave the game record to the interface (a UCI
// interface sends the whole game with every position).
extern std::atomic<int> fUci;

// ---------------------------------------------------------------------------
// Senders (prot_i.cpp)

// Each sender writes its line in the form of the session's protocol. UCI has
// no results, hints or draw offers: those senders write nothing there.

// "# %s" with the formatted text (at most 255 characters, cut beyond); UCI
// "info string %s", and nothing for an empty text.
__attribute__((format(printf, 1, 2))) void VPrSendComment(const char* szFmt, ...);
void VPrSendResult(const char* szResult, const char* szReason);  // reason may be null
void VPrSendHint(const char* szMove);
void VPrOfferDraw();

// The engine's move: "move %s" ("1. ... %s" under protocol 1). UCI:
// "bestmove %s", with " ponder %s" when szPonder is not empty, and
// "bestmove 0000" when szMove is empty (the position has no legal move).
void VPrSendMove(const char* szMove, const char* szPonder);

// A thinking line of report kind pvk (pvkPV, pvkHIGH, pvkLOW of the
// position model): "%d %d %lu %llu %s" with the ply, the score, the time in
// centiseconds, the nodes and the variation (in SAN), then "++" after a fail
// high or "--" after a fail low. UCI: "info depth %d score cp %d" (or
// "mate %d" in moves, negative when the engine is mated) with "lowerbound"
// after a fail high and "upperbound" after a fail low, then nodes, time in
// milliseconds, nodes per second and "pv" with the variation (coordinates).
// ipvMulti: the line's number when a search shows several (UCI
// "multipv %d" after the depth), 0 when it shows one.
void VPrSendPv(int ply, int val, int pvk, unsigned tmElapsed, unsigned long long cnode,
               const char* szPv, int ipvMulti = 0);

// UCI only: the progress of a long search, "info depth %d currmove %s
// currmovenumber %d nodes %llu nps %llu time %u", and its totals before the
// "bestmove", "info depth %d nodes %llu nps %llu time %u". xboard has no such
// lines (its interface asks for a status line with ".").
void VPrSendProgress(int ply, const char* szMove, int icmMove, unsigned tmElapsed,
                     unsigned long long cnode);
void VPrSendTotals(int ply, unsigned tmElapsed, unsigned long long cnode);

// The book's candidate moves, text "(e4, d4, ...)": "0 0 0 0 %s"; UCI
// "info string book moves %s".
void VPrSendBookPv(const char* szText);

// A move or a position the engine does not accept: "Illegal move: %s",
// "tellusererror Illegal position"; UCI "info string illegal move %s",
// "info string illegal position".
void VPrIllegalMove(const char* szMove);
void VPrIllegalPosition();
char* VPrMyName(char* szBuf, int cchBuf);
void VPrBanner();

// Writes the feature lines of protover 2: "done=0" first, then calls
// pfnAfterFirst (which starts the engine when it is not running; its start-up
// work runs while the GUI waits for done=1), then the other features, the
// engine name, the settings' features (settings.h: "memory=1" and the dialog),
// and "done=1". Returns 0 without writing more when pfnAfterFirst fails,
// else 1.
int FPrSendFeatures(int (*pfnAfterFirst)());

inline constexpr char szENGINE_NAME[] = "Tolvex, Release 02 QX";

// ---------------------------------------------------------------------------
// Engine start-up (frontend/engine.cpp), reached from the engine thread's
// PvPrEngineInit.

// Reads the settings, applies the options, initialises the chess machinery
// and returns the one context, or nullptr when start-up fails (the dump and
// profile modes never return from here with success).
CON* PconInitEngine(int argc, char** argv);
