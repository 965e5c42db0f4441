// engine.h (frontend): engine start-up, command-line options and settings.
// The start-up entry itself, PconInitEngine, is declared with the protocol
// layer (prot_i.h), through which the engine thread reaches it.
#pragma once

#include "book/book.h"
#include "frontend/prot_i.h"

void VUsage(int argc, char** argv);

// Settings a UCI interface gives before the engine has started
// ("setoption"): start-up applies them over the settings file and the
// command-line options. cbHash in bytes.
void VSetStartHash(int cbHash);
void VSetStartBook(int fUseBook);

// The settings start-up used, or, before it has run, those it would use:
// the hash budget in bytes, the book setting, resigning and the book file
// (for UCI's options and xboard's settings dialog); the level (0: full
// strength) and the seed of its choices.
struct STARTSETTINGS {
    int cbHash;
    int fUseBook;
    int fResign;
    char szBookFile[cchBOOKFILE];
    int elo;
    int iSeed;
};
void VGetStartSettings(STARTSETTINGS* pss);
// The level that UCI_Elo shows at first: start-up's, held to the range, or
// the default when start-up has none.
int EloOfStart(const STARTSETTINGS& ss);

// 1 when start-up compiled the book, which can then be switched on and off.
int FBookLoaded();
