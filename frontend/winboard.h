// winboard.h: the xboard front end: the parsing of level arguments, the
// front-end state, the input loop and the process entry. The output channel,
// the tokenizer and the words shared with the engine thread are part of the
// protocol layer (prot_i.h).
#pragma once

#include <cstdint>

#include "frontend/prot_i.h"

// Reads a number of seconds as the protocol reads a number, with a decimal
// fraction, into milliseconds: an optional sign, digits, a point and digits
// ("10", "0.5", "-1.25"; digits past the third decimal are dropped); reading
// stops at the first other character, 0 without digits; held to the range
// of a 32-bit int. Used by "st" and the profile option's seconds.
long LReadSecondsMs(const char* sz);

// Parses the base-time argument of "level" ("5", "2:30", ":30", "0:30.5")
// into ms: whole minutes, and seconds that may have a decimal fraction.
// Returns 0 and sets *pszError to the message when it is malformed.
int FParseLevelBase(const char* sz, long* ptmBase, const char** pszError);

// Parses the three arguments of "level" (moves per period, base time,
// increment in seconds) into moves and milliseconds; a negative count or
// increment reads as 0, a fraction of the increment is dropped. Returns 0
// and sets *pszError when the base time is malformed.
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

// CszVectorizeWb with room for cszMax tokens: a line of more keeps its
// first cszMax. The UCI front end reads longer lines than xboard's.
int CszVectorize(char* sz, char** argv, int cszMax);

// Starts the engine thread the first time something needs it (with no
// command-line arguments: main has already started it when there were any).
// Returns 0 when it cannot be started.
int FEnsureEngine();

// Sets the front-end state to its values at process start.
void VInitWinboardState();

// One pass of the input loop for a line read without its newline: tokenize,
// recognise a bare move or run the command's handler. Returns 0 when the loop
// must end (quit, or the engine thread could not be started).
int FHandleWbLine(const char* szLine);

// The input loop; returns at end of input, on quit, or when the engine
// cannot be started. When the first command is "uci", the rest of the
// session runs in the UCI front end's loop (uci.h).
void VReadFromWinboard();

// Process entry (main calls it); the process always ends with status 1.
int MainWinboard(int argc, char** argv);
