// book.h: the opening book: compiling the text book into a set of position
// keys, choosing and listing book moves, and dumping the book.
#pragma once

#include <cstdint>

#include "position/position.h"

// The book is consulted only while the game record holds fewer moves than
// this: book moves are played in the first 40 plies of a game.
inline constexpr int cplyBOOKWINDOW = 40;

// Dump modes: none (compile only), the fuller form (-df), the compact form (-dc).
enum : int { dmodeNONE = 0, dmodeFULL = 1, dmodeCOMPACT = 2 };

// The longest name of a book file, with its terminator: 511 characters.
inline constexpr int cchBOOKFILE = 512;

// Compiles the book file, printing it back in a dump mode. Returns 1 when the
// whole file was read in normal mode; 0 after an error and always after a
// dump. Start-up compiles its book this way, on the board of pcon.
int FGenBook(CON* pcon, const char* szFile, std::int32_t cbMax, int dmode);

// Start-up's second step for the book, after FGenBook or in its place when
// the book is off: keeps the name of the book file (when no book was
// compiled) and reserves a second store of the same budget, and the first
// one when no book was compiled, for a book compiled at run time. Writes
// nothing; the memory is the system's until a book is compiled into it.
void VReserveBook(const char* szFile, std::int32_t cbMax);

// Compiles a book at run time, szFile or (null) the book file named so far,
// into the spare store, on a board of its own (the game's stays as it is).
// When the whole file compiles, the new book takes the old one's place and
// its file becomes the book file; otherwise the book in use stays as it was.
// Writes the compiler's comments as start-up does. Returns 1 on success.
int FRecompileBook(const char* szFile);

// 1 when a book has been compiled (at start-up or since).
int FBookCompiled();
// The name of the book file: start-up's, or the last one compiled since.
const char* SzBookFile();

void VStrip(char* sz);
void VBookError(const char* szFile, int iLine, const char* szMessage);

bool FBnHashSet(HASHK hashk);
// A normal think's book move: one of the moves to a book position the game
// has not yet seen, at random, within the first plies of a game while the
// book is on and UCI_AnalyseMode off; never for a search held to nodes or to
// a mate, and only among the root moves a search is held to (searchmoves).
// Announces it (xboard: plays it; UCI: "bestmove"); 1 when it did.
int FBookMove(CON* pcon);
void VPrBk(CON* pcon);
// One line of the reply to "bk": a blank, then the formatted text.
__attribute__((format(printf, 1, 2))) void VPrSendBookLine(const char* szFmt, ...);
// The empty line that ends the reply to "bk".
void VPrSendBookEnd();
