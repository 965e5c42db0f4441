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

// Compiles the book file, printing it back in a dump mode. Returns 1 when the
// whole file was read in normal mode; 0 after an error and always after a
// dump.
int FGenBook(CON* pcon, const char* szFile, std::int32_t cbMax, int dmode);

void VStrip(char* sz);
void VBookError(const char* szFile, int iLine, const char* szMessage);

bool FBnHashSet(HASHK hashk);
int FBookMove(CON* pcon);
void VPrBk(CON* pcon);
// One line of the reply to "bk": a blank, then the formatted text.
__attribute__((format(printf, 1, 2))) void VPrSendBookLine(const char* szFmt, ...);
// The empty line that ends the reply to "bk".
void VPrSendBookEnd();
