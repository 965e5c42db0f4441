// readline.h: the one way the platform layer cuts a stream of characters into
// lines, shared by the console (standard input, or the browser build's pipe
// from JavaScript) and the settings file. Only platform/ includes it.
#pragma once

// Reads one line through pfnGetc (a character as unsigned char, or a negative
// number at the end) into szBuf without its newline, cut to cchBuf - 1
// characters; the rest of a longer line is read and dropped. One carriage
// return right before the newline belongs to the line end (a GUI or a script
// that ends its lines with CR LF), not to the text. Read a character at a
// time so that a NUL byte inside a line cannot hide where the line ends.
// Returns false when nothing at all could be read.
template <class FGETC>
bool FReadLineWith(FGETC pfnGetc, char* szBuf, int cchBuf) {
    if (cchBuf < 1)
        return false;
    int cch = 0;
    bool fRead = false;
    bool fCrKept = false;  // the last character read is a carriage return in szBuf
    int ch;
    while ((ch = pfnGetc()) >= 0) {
        fRead = true;
        if (ch == '\n') {
            if (fCrKept)
                cch--;
            break;
        }
        fCrKept = false;
        if (cch < cchBuf - 1) {
            szBuf[cch++] = static_cast<char>(ch);
            fCrKept = ch == '\r';
        }
    }
    szBuf[cch] = '\0';
    return fRead;
}
