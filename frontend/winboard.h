// winboard.h: the xboard front end: output channel, errors and assertions,
// the tokenizer, the input loop and the state it shares with the engine thread.
#pragma once

#include <atomic>
#include <cstdint>

// Side to move as the front end sees it; the think driver flips it after
// each engine move. Protocol version from protover (below 2 stored as 1).
extern std::atomic<int> coToMove;
extern std::atomic<int> iProtover;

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

// Splits sz in place at spaces (only the space character separates; tabs and
// carriage returns belong to tokens) and fills argv. A line of more than
// cszTOKENS tokens keeps its first cszTOKENS tokens: the rest of the line is
// ignored. Returns the number of tokens kept; 0 for an empty line.
int CszVectorizeWb(char* sz, char** argv);

// Reads a decimal integer as the protocol does: optional sign, leading digits,
// stops at the first other character, 0 without digits. Held to the range of
// a 32-bit int, so products of it with small factors cannot overflow a long.
long LReadNumber(const char* sz);

// Parses the base-time argument of "level" ("5", "2:30", ":30") into ms.
// Returns 0 and sets *pszError to the message when it is malformed.
int FParseLevelBase(const char* sz, long* ptmBase, const char** pszError);

// Parses the three arguments of "level" (moves per period, base time,
// increment in seconds) into moves and milliseconds. Returns 0 and sets
// *pszError when the base time is malformed.
int FParseLevel(const char* szMoves, const char* szBase, const char* szInc, int* pcMoves,
                long* ptmBase, long* ptmInc, const char** pszError);

// Front-end state (main thread only). Tests read it to see what a line did.
extern int fForce;
extern int fAnalyze;
extern int fEngineStarted;
extern int fEditMode;
extern std::int32_t tmMyTime;
extern std::int32_t tmOppTime;
extern int coEdit;

// Sets the front-end state to its values at process start.
void VInitWinboardState();

// One pass of the input loop for a line read without its newline: tokenize,
// recognise a bare move or run the command's handler. Returns 0 when the loop
// must end (quit, or the engine thread could not be started).
int FHandleWbLine(const char* szLine);

// The input loop; returns at end of input, on quit, or when the engine
// cannot be started.
void VReadFromWinboard();

// Process entry (main calls it); the process always ends with status 1.
int MainWinboard(int argc, char** argv);
