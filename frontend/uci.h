// uci.h: the UCI front end, the program's second protocol. A session whose
// first command is "uci" runs here to its end, on the main thread: UCI
// commands become engine lines for the same mailbox, engine thread, search
// and time budget as the xboard front end's.
#pragma once

#include "frontend/prot_i.h"

// The longest UCI line taken, with its terminator: a position line of a
// whole game record (2048 moves) fits with room to spare. A longer line is
// refused whole.
inline constexpr int cchUCILINE = 16384;

// 1 when the line's first token is "uci".
int FUciFirstLine(const char* szLine);

// The UCI front end's own state, as at the start of a session.
void VInitUciState();

// A number as "go" and "setoption" take it: a sign and a digit first.
bool FUciNumberText(const char* sz);

// One UCI line, without its newline: the command is looked up, unknown
// words before it skipped, and its handler run. Returns 0 when the session
// ends (quit, or the engine could not be started).
int FHandleUciLine(const char* szLine);

// The UCI session: marks the session as UCI (fUci), runs its first line,
// then reads lines to the end of input or "quit".
void VReadFromUci(const char* szFirstLine);
