// settings.h: the engine's settings, one row each in one table (settings.cpp)
// that both protocols read: UCI's "option name" lines and "setoption", and
// xboard's feature lines, its dialog's "option NAME=VALUE" and its own
// commands for a setting ("memory N"). A setting changed reaches the engine
// thread as one engine line, "option WORD VALUE"; the engine decides when it
// takes effect (at once, or once a running search has ended). Main thread
// only.
#pragma once

#include "frontend/prot_i.h"

// The settings whose first values start-up decides (engine.cpp): the table's
// first rows, in this order. Every other row starts with its own default.
enum : int { isetHASH, isetRESIGN, isetBOOK, isetBOOKFILE, isetTHREADS, isetLIMIT, isetELO, isetSEED,
             csetSTART };

// ---------------------------------------------------------------------------
// UCI

// The "option name ..." lines of "uci", each with the value in use: the one
// set, or start-up's (before start-up: the settings file's).
void VSendUciOptions();

// "setoption": the option's name (its words joined by single blanks, matched
// whatever its letters' case) and its value (empty when there is none). A
// good value is kept and sent to the engine (kept for it while it has not
// started); a name or value that is refused is said in an info string.
void VUciSetOption(const char* szName, const char* szValue);

// ---------------------------------------------------------------------------
// xboard

// The feature lines of the settings: one for each command of a setting
// ("feature memory=1"), then one "feature option=\"...\"" line for each
// setting of the dialog, in xboard's syntax ("Resign -check 1", "Book file
// -file F", "Clear Hash -button", ...), each with the value in use.
void VSendXbFeatures();

// "option NAME=VALUE", or "option NAME" for a button: the whole input line.
// A known name with a good value is kept and sent to the engine; a bad name
// or value is refused with an error line and changes nothing. Returns 1 when
// a setting changed whose change an analysis shows at once (it starts
// again), else 0.
int FXbOption(const char* szLine);

// 1 when the word is xboard's own command for a setting ("memory").
int FXbSettingCommand(const char* szWord);

// That command with its value ("memory 64"): the whole line, the command
// word and its value.
void VXbSettingCommand(const char* szLine, const char* szCommand, const char* szValue);

// ---------------------------------------------------------------------------
// The engine's start

// Right after the engine thread has started: every value the interface set
// before it, as engine lines.
void VPostSetValues();

// Start-up's part. Whether the interface has set the setting (before
// start-up: then start-up uses that value), and its value.
int FSettingSet(int iset);
int ISetting(int iset);
const char* SzSetting(int iset);

// The value start-up takes (or, before it has run, would take) for a setting
// the interface has not set: shown as the setting's value until one is set.
void VSetStartValue(int iset, int i);
void VSetStartText(int iset, const char* sz);

// Forgets the values set and start-up's: every value as at process start.
void VInitSettings();
