// winboard.h: the xboard front end: output channel, errors and assertions,
// the tokenizer, the input loop and the state it shares with the engine thread.
#pragma once

#include <atomic>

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

// Splits sz in place at spaces; fills argv (at most cszTOKENS entries) and
// returns the number of tokens kept.
int CszVectorizeWb(char* sz, char** argv);

// Reads a decimal integer as the protocol does: optional sign, leading digits,
// stops at the first other character, 0 without digits.
long LReadNumber(const char* sz);

// Parses the base-time argument of "level" ("5", "2:30", ":30") into ms.
// Returns 0 and sets *pszError to the message when it is malformed.
int FParseLevelBase(const char* sz, long* ptmBase, const char** pszError);

// The input loop; returns at end of input, on quit, or when the engine
// cannot be started.
void VReadFromWinboard();

// Process entry (main calls it); always returns 1.
int MainWinboard(int argc, char** argv);
