// engine.h (frontend): engine start-up, command-line options and settings.
// The start-up entry itself, PconInitEngine, is declared with the protocol
// layer (prot_i.h), through which the engine thread reaches it.
#pragma once

#include "book/book.h"
#include "frontend/prot_i.h"

void VUsage(int argc, char** argv);

// Gives the settings table (settings.h) the values start-up takes for the
// settings it decides: before start-up has run, those it would take from the
// settings file; afterwards it has given them itself.
void VGetStartValues();

// 1 when start-up compiled the book, which can then be switched on and off.
int FBookLoaded();
