// xboption.h: the settings that xboard's Engine Settings dialog shows: the
// feature lines that offer them, and the "option" and "memory" commands
// that change them (main thread only).
#pragma once

#include "frontend/prot_i.h"

// "feature memory=1", then one "feature option=\"...\"" line for each
// setting, in xboard's syntax ("Resign -check 1", "Book file -file F",
// "Clear Hash -button", ...), each showing the value in use: start-up's
// (settings file and command line applied), or the one set since.
void VSendOptionFeatures();

// "option NAME=VALUE", or "option NAME" for a button: the whole input line.
// A known name with a good value becomes an engine line ("option resign 0",
// "option bookfile F", ...); a bad name or value is refused with an error
// line and changes nothing. Returns 1 when the setting changes what an
// analysis shows (MultiPV: its number of lines), else 0.
int VXbOption(const char* szLine);

// "memory N": N megabytes for the main table, which becomes the largest
// table of a power-of-two size that fits (held to 1 to 512 MB). A value
// that is no number of at least 1 is refused with an error line.
void VXbMemory(const char* szLine, const char* szMb);

// Forgets the values set so far: the next feature lines show start-up's.
void VInitXbOptions();
