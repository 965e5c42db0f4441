// engine.h (frontend): engine start-up, command-line options and settings.
#pragma once

struct CON;

// Reads the settings, applies the options, initialises the chess machinery
// and returns the one context, or nullptr when start-up fails (the dump and
// profile modes never return from here with success).
CON* PconInitEngine(int argc, char** argv);
void VUsage(int argc, char** argv);
