// winlayer.h: the few operating-system services the engine needs, on POSIX and
// the C++ standard library. Nothing outside platform/ calls the system itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/tm.h"

// Lowers the calling thread's priority one step below normal (once).
void VLowPriority();

// The program's pseudo-random generator: x = x * 214013 + 2531011 (mod 2^32),
// each draw returning (x >> 16) & 0x7FFF. Starts in state 1.
int IRand();
void VSrand(std::uint32_t uSeed);

// Seeds the generator from the UTC time of day.
void VReseed();

// The seed VReseed would use for the given time of day.
std::uint32_t USeedFromTime(int hour, int minute, int second, int millisecond);

// Settings file tolvex.ini beside the running executable, section [settings].
// Section and key names match whatever their letter case; blanks around
// names and values are ignored; lines beginning with ';' or '#' are comments;
// the first of duplicate keys wins. A missing file, section or key gives the
// default. Integers are read from the value's leading digits (an optional
// sign first; "2000000 bytes" is 2000000, "abc" is 0), held to the range of
// int. Text values keep at most 511 characters.
//
// VGetIniFile: the executable's directory comes from /proc/self/exe; when it
// cannot be read the name alone is used (the current directory), and when the
// path does not fit szPath it is left empty, so that the defaults apply.
void VGetIniFile(char* szPath, int cchPath);  // cchPath >= 512
int IGetProfileInt(const char* szKey, int iDefault);

// Two texts equal but for the case of their letters (A-Z and a-z): names of
// settings and of options are matched so.
bool FEqualNoCase(const char* szA, const char* szB);

// The leading integer of a text: an optional sign and the digits after it,
// 0 without digits, held to the range of int. Settings and protocol numbers
// are both read this way.
int ILeadingInt(const char* sz);
void VGetProfileSz(const char* szKey, const char* szDefault, char* szOut, int cchOut);

// The same lookups on a named file (the settings file routines use these).
int IGetProfileIntFile(const char* szFile, const char* szKey, int iDefault);
void VGetProfileSzFile(const char* szFile, const char* szKey, const char* szDefault,
                       char* szOut, int cchOut);

// Memory for the large tables, straight from the system: it reads as zeros,
// and the system supplies each page only when it is first touched, so that
// start-up pays nothing for it. PvAllocZeroed gives null when the memory
// cannot be had; VFreeZeroed takes the block back with its size. A table
// that is read at random all over (fRandomAccess: the search's table) asks
// for the system's large pages where it has them, so that its reads miss the
// address translation less often; a page is then zeroed 2 MB at a time when
// first touched, which only such a table repays.
void* PvAllocZeroed(std::size_t cb, bool fRandomAccess = false);
void VFreeZeroed(void* pv, std::size_t cb);
// Makes a block of PvAllocZeroed read as zeros again, giving its pages back
// to the system, which supplies them anew when they are next touched.
void VZeroAgain(void* pv, std::size_t cb);

// The size of a table of entries of cbEntry bytes for a budget of cbMax
// bytes (none when negative): the largest power of two of entries, at most
// centryMax, that fits the budget, and at least one entry. *pfCut tells
// whether the budget would have held twice the largest table, so that it was
// cut to it. The search's table and the pawn table are both sized so.
std::uint32_t CentryOfBudget(std::int32_t cbMax, std::uint64_t cbEntry, std::uint32_t centryMax,
                             bool* pfCut);

// Auto-reset event: one VSet releases one VWait or one FTest.
class EVENT {
public:
    void VSet() {
        {
            std::lock_guard lk(mtx);
            fSignalled = true;
        }
        cv.notify_one();
    }
    void VWait() {
        std::unique_lock lk(mtx);
        cv.wait(lk, [this] { return fSignalled; });
        fSignalled = false;
    }
    bool FTest() {
        std::lock_guard lk(mtx);
        return std::exchange(fSignalled, false);
    }
    // VWait for at most tmWait milliseconds; false when it timed out.
    bool FWaitFor(TM tmWait) {
        std::unique_lock lk(mtx);
        if (!cv.wait_for(lk, std::chrono::milliseconds(tmWait), [this] { return fSignalled; }))
            return false;
        fSignalled = false;
        return true;
    }

private:
    std::mutex mtx;
    std::condition_variable cv;
    bool fSignalled = false;
};

// Starts a detached thread running pfn(pv). Returns false when it cannot.
bool FStartThread(void (*pfn)(void*), void* pv);

// Writes a whole line (text and newline already joined) to standard output
// in one write under one lock, then flushes.
void VWriteStdout(const char* sz, int cch);

// Reads one line from standard input into szBuf without its newline, and
// without one carriage return right before the newline (CR LF line ends). A
// line longer than cchBuf - 1 characters is cut there and the rest of it, up
// to and including its newline, is read and dropped, so the tail of an
// over-long line is never taken for a line of its own. A last line without a
// newline still counts. Returns false at end of input or on a read error.
bool FReadStdinLine(char* szBuf, int cchBuf);

// Process set-up done once by the entry: a writer whose reader has gone away
// gets a write error instead of being killed by SIGPIPE, so the program keeps
// its exit status; and SIGINT is ignored, because xboard interrupts an engine
// of protocol version 1 with it before it sends a move ("quit" ends the
// program).
void VInitProcess();

// Flushes standard output (taking the output lock, so no line is cut) and
// ends the process at once with the given status, without running static
// destructors: the engine thread may still be using what they would destroy.
[[noreturn]] void VExitProcess(int iStatus);
