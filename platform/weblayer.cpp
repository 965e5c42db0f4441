// weblayer.cpp: the services that differ in the browser build (WebAssembly,
// built with emscripten), where the engine runs in a web worker or under
// node. The program's main thread and the engine thread are both threads of
// their own (workers sharing one memory), apart from the JavaScript thread
// that runs the page's side of the program; that thread must never be kept
// waiting, since every call of theirs that reaches JavaScript runs there.
//   - Standard input is a pipe in the shared memory: JavaScript writes the
//     bytes it gets (from the page, or node's standard input) into it, and
//     the reader waits on it with an atomic wait, never on JavaScript.
//   - Output lines are handed to JavaScript whole, one call a line.
//   - The settings file and the book are files of the bundled file system.
//   - The large tables come from the heap, which grows for them.
// The rest (clock, thread, events, generator, the output lock and the exit's
// order) is winlayer.cpp's, shared with the system's build; the build takes
// this file in place of posixlayer.cpp (platform/CMakeLists.txt).
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/layer.h"
#include "platform/readline.h"
#include "platform/winlayer.h"

// ---------------------------------------------------------------------------
// Standard input: the pipe from JavaScript

namespace {

// One writer (the JavaScript thread) and one reader (the program's main
// thread). The counts of bytes written and read only grow (modulo 2^32);
// their difference is what the pipe holds.
constexpr std::uint32_t cbPIPE = 1u << 16;
static_assert((cbPIPE & (cbPIPE - 1)) == 0, "the pipe's size is a power of two");

char rgbPipe[cbPIPE];
char rgbStaged[cbPIPE];  // where JavaScript puts the bytes it hands over
std::atomic<std::uint32_t> cbWritten{0};
std::atomic<std::uint32_t> cbTaken{0};
std::atomic<std::uint32_t> fInputClosed{0};

static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && std::atomic<std::uint32_t>::is_always_lock_free,
              "the reader waits on the word itself");

// The next byte of the pipe, waiting for one while the pipe is empty and
// open; -1 once it is empty and closed.
int IGetcPipe() {
    const std::uint32_t ib = cbTaken.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint32_t cbSeen = cbWritten.load(std::memory_order_acquire);
        if (cbSeen != ib) {
            const int ch = static_cast<unsigned char>(rgbPipe[ib & (cbPIPE - 1)]);
            cbTaken.store(ib + 1, std::memory_order_release);
            return ch;
        }
        if (fInputClosed.load(std::memory_order_acquire)) {
            // Everything was written before the close: one last look.
            if (cbWritten.load(std::memory_order_acquire) != ib)
                continue;
            return -1;
        }
        // Sleeps only while the count is still cbSeen; a write wakes it.
        emscripten_futex_wait(&cbWritten, cbSeen, INFINITY);
    }
}

}  // namespace

bool FReadStdinLine(char* szBuf, int cchBuf) { return FReadLineWith(IGetcPipe, szBuf, cchBuf); }

// The entries JavaScript calls (web/tolvex-pre.js). They never wait.
extern "C" {

// Where the bytes to hand over are put first, and how many fit there.
EMSCRIPTEN_KEEPALIVE char* PbWebStaged() { return rgbStaged; }
EMSCRIPTEN_KEEPALIVE int CbWebStagedMax() { return static_cast<int>(cbPIPE); }

// Moves the first cb staged bytes into the pipe, as many as it has room
// for, and wakes the reader; returns how many it took (JavaScript keeps the
// rest and offers them again later). Nothing is taken after the close.
EMSCRIPTEN_KEEPALIVE int CbWebInput(int cb) {
    if (cb <= 0 || fInputClosed.load(std::memory_order_relaxed))
        return 0;
    const std::uint32_t ib = cbWritten.load(std::memory_order_relaxed);
    const std::uint32_t cbFree = cbPIPE - (ib - cbTaken.load(std::memory_order_acquire));
    const std::uint32_t cbMove = static_cast<std::uint32_t>(cb) < cbFree ? static_cast<std::uint32_t>(cb) : cbFree;
    for (std::uint32_t dib = 0; dib < cbMove; dib++)
        rgbPipe[(ib + dib) & (cbPIPE - 1)] = rgbStaged[dib];
    cbWritten.store(ib + cbMove, std::memory_order_release);
    emscripten_futex_wake(&cbWritten, 1);
    return static_cast<int>(cbMove);
}

// The end of input: the reader reads what is left, then sees the end.
EMSCRIPTEN_KEEPALIVE void VWebCloseInput() {
    fInputClosed.store(1, std::memory_order_release);
    // A reader asleep on the count must look again.
    emscripten_futex_wake(&cbWritten, 1);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Settings file

// The settings and the book are bundled at /tolvex; the settings name the
// book by its full path there.
void VGetIniFile(char* szPath, int cchPath) {
    if (cchPath <= 0)
        return;
    std::snprintf(szPath, static_cast<std::size_t>(cchPath), "%s", "/tolvex/tolvex.ini");
}

// ---------------------------------------------------------------------------
// Memory of the large tables

// The heap grows as tables are asked for, up to the limit web/CMakeLists.txt
// sets; a table the browser does not grant gives null, and the engine says
// so and keeps the table it had, as on any system.
void* PvAllocZeroed(std::size_t cb, bool) {
    constexpr std::size_t cbALIGN = 64;
    const std::size_t cbRounded = (cb + cbALIGN - 1) & ~(cbALIGN - 1);
    if (cbRounded < cb)
        return nullptr;
    void* pv = std::aligned_alloc(cbALIGN, cbRounded);
    if (pv != nullptr)
        std::memset(pv, 0, cbRounded);
    return pv;
}

void VFreeZeroed(void* pv, std::size_t) { std::free(pv); }

// Heap memory has no pages to give back (emscripten's madvise does nothing):
// the block is cleared.
void VZeroAgain(void* pv, std::size_t cb) {
    if (pv != nullptr)
        std::memset(pv, 0, cb);
}

// ---------------------------------------------------------------------------
// Output and exit

// The line goes to JavaScript's Module.tolvexWrite (web/tolvex-pre.js) on its
// own thread; the caller waits until it is taken, so that lines keep their
// order between the two threads, as one write each does on a system.
void VPutLineLocked(const char* sz, int cch) {
    MAIN_THREAD_EM_ASM({ Module["tolvexWrite"]($0, $1); }, sz, cch);
}

void VEndProcessNow(int iStatus) { emscripten_force_exit(iStatus); }
