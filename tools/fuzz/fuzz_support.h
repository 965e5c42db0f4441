// fuzz_support.h: what the fuzz targets share: a check that fails loudly,
// the chess machinery set up as start-up does, standard output sent away or
// captured, and a copy of the board to compare positions with.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "eval/eval.h"
#include "position/perft.h"
#include "position/position.h"
#include "search/search.h"

// A failed check names itself on standard error and aborts: libFuzzer keeps
// the input, the replay tests fail.
#define FUZZ_CHECK(f)                                                                      \
    ((f) ? (void)0                                                                         \
         : (std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #f, __FILE__, __LINE__), \
            std::fflush(stderr), std::abort()))

// Standard output to /dev/null, so the engine's protocol lines cost nothing.
inline void VFuzzQuietStdout() {
    std::fflush(stdout);
    const int fd = open("/dev/null", O_WRONLY);
    if (fd >= 0) {
        dup2(fd, 1);
        close(fd);
    }
}

// Everything pfn writes to standard output.
template <typename FN>
std::string SzFuzzCapture(FN fn) {
    std::fflush(stdout);
    const int fdSave = dup(1);
    std::FILE* pfile = std::tmpfile();
    FUZZ_CHECK(fdSave >= 0 && pfile != nullptr);
    dup2(fileno(pfile), 1);
    fn();
    std::fflush(stdout);
    dup2(fdSave, 1);
    close(fdSave);
    std::string sz;
    std::rewind(pfile);
    char rgch[4096];
    std::size_t cch;
    while ((cch = std::fread(rgch, 1, sizeof rgch, pfile)) > 0)
        sz.append(rgch, cch);
    std::fclose(pfile);
    return sz;
}

// Attack tables, keys, pawn tables and two small hash tables, once.
inline void VFuzzInitChess() {
    static bool fDone = false;
    if (fDone)
        return;
    fDone = true;
    VInitPositionTables();
    FUZZ_CHECK(FInitHashe(&conMain, 1 << 16));
    FUZZ_CHECK(FInitHashp(&conMain, 1 << 12));
}

// The board and piece lists, to compare a position before and after.
struct FUZZBOARD {
    std::array<std::array<PI, cpiMAX>, 2> rgpi;
    std::array<std::int32_t, 2> rgcpi;
    std::array<SQ, csqBOARD> rgsq;
};

inline FUZZBOARD FuzzBoardOf(const CON* pcon) { return FUZZBOARD{pcon->rgpi, pcon->rgcpi, pcon->rgsq}; }

// Equal boards: the same cells pointing at the same slots, and the same
// entries in the slots in use (captured ones included).
inline bool FSameBoard(const FUZZBOARD& fbA, const FUZZBOARD& fbB) {
    if (fbA.rgcpi != fbB.rgcpi)
        return false;
    for (int isq = 0; isq < csqBOARD; isq++)
        if (fbA.rgsq[isq].ppi != fbB.rgsq[isq].ppi || fbA.rgsq[isq].isq != fbB.rgsq[isq].isq)
            return false;
    for (int co = coWHITE; co <= coBLACK; co++) {
        for (int ipi = 0; ipi < fbA.rgcpi[co]; ipi++) {
            const PI& piA = fbA.rgpi[co][ipi];
            const PI& piB = fbB.rgpi[co][ipi];
            if (piA.pc != piB.pc || piA.co != piB.co || piA.fCaptured != piB.fCaptured ||
                piA.isq != piB.isq || piA.val != piB.val)
                return false;
        }
    }
    return true;
}
