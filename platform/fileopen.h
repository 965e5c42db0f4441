// fileopen.h: opening a file that the program reads as data (the book).
#pragma once

#include <cstdio>

// Opens szFile for reading as text when it is a regular file. Anything else
// (a FIFO, a device, a directory, standard input under another name) is
// refused without waiting on it: the open itself does not block (a FIFO with
// no writer), and the check is made on the descriptor opened, so the file
// read is the file checked. Null when the file cannot be opened (*pfNotRegular
// false) or is no regular file (*pfNotRegular true); the caller closes the
// file it gets with fclose.
std::FILE* PfileOpenRegular(const char* szFile, bool* pfNotRegular);
