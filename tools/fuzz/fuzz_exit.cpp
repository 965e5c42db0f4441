// fuzz_exit.cpp: the fuzz targets link with -Wl,--wrap=_Exit, so the engine's
// own end of the process (after an internal assertion, which first writes
// its line) reaches this instead: an abort, which libFuzzer reports as a
// crash with the input kept, where a plain exit would end the run quietly.
#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void __wrap__Exit(int iStatus) {
    std::fprintf(stderr, "fuzz: the engine ended the process (status %d)\n", iStatus);
    std::fflush(stderr);
    std::abort();
}
