// engine.h (frontend): engine start-up, command-line options and settings.
// The start-up entry itself, PconInitEngine, is declared with the protocol
// layer (prot_i.h), through which the engine thread reaches it.
#pragma once

#include "frontend/prot_i.h"

void VUsage(int argc, char** argv);

// Settings a UCI interface gives before the engine has started
// ("setoption"): start-up applies them over the settings file and the
// command-line options. cbHash in bytes.
void VSetStartHash(int cbHash);
void VSetStartBook(int fUseBook);

// The hash budget (bytes) and the book setting that start-up used, or,
// before it has run, those it would use.
void VGetStartSettings(int* pcbHash, int* pfUseBook);

// Resigning, the book setting and the book file that start-up used, or,
// before it has run, those it would use (for xboard's settings dialog).
void VGetStartBookSettings(int* pfResign, int* pfUseBook, char* szBookFile, int cchBookFile);

// 1 when start-up compiled the book, which can then be switched on and off.
int FBookLoaded();
