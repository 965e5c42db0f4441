// layer.h: the services that a system and the browser give in their own ways,
// each defined once in the file the build takes (posixlayer.cpp on a system,
// weblayer.cpp in the browser build), for winlayer.cpp's shared routines.
// Only platform/ includes it.
#pragma once

#include <cstdio>

// Reads one line of pfile (FReadLineWith, readline.h, tells how): the
// settings file, and standard input on a system.
bool FReadLineFrom(std::FILE* pfile, char* szBuf, int cchBuf);

// Hands one whole line (text and newline) to the console; the caller holds
// the output lock (VWriteStdout).
void VPutLineLocked(const char* sz, int cch);

// Ends the process at once with the status, without static destructors; the
// caller holds the output lock and has flushed standard output.
[[noreturn]] void VEndProcessNow(int iStatus);
