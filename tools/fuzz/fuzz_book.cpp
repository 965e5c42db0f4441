// fuzz_book.cpp: the book compiler fed a whole file. The input is written to
// a file and compiled in normal mode and in both dump modes. Whatever the
// text, the compiler must end with one of its messages and leave a position
// the validator accepts; when the text compiles, each dump that can read
// back (see FReadsBack) must compile again to the same number of book
// positions.
#include <cstring>
#include <string>

#include "book/book.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

constexpr std::int32_t cbBOOK = 1 << 16;  // 8192 slots, full at 6144

std::string SzTempPath(const char* szTag) {
    char szPath[64];
    std::snprintf(szPath, sizeof szPath, "/tmp/tolvex-fuzz-book-%d-%s", static_cast<int>(getpid()), szTag);
    return szPath;
}

void VWriteFile(const std::string& szPath, const char* pch, std::size_t cch) {
    std::FILE* pfile = std::fopen(szPath.c_str(), "wb");
    FUZZ_CHECK(pfile != nullptr);
    FUZZ_CHECK(std::fwrite(pch, 1, cch, pfile) == cch);
    std::fclose(pfile);
}

struct COMPILE {
    int fOk;
    std::string szOut;
};

COMPILE CompileBook(const std::string& szPath, int dmode) {
    COMPILE compile{0, ""};
    // A file without book lines leaves the position as it was.
    FUZZ_CHECK(FInitCon(&conMain, szSTARTFEN));
    compile.szOut = SzFuzzCapture([&] { compile.fOk = FGenBook(&conMain, szPath.c_str(), cbBOOK, dmode); });
    // The compiler plays its lines as game moves on the engine's position.
    FUZZ_CHECK(FPositionOk(&conMain, PsteRoot(&conMain)));
    return compile;
}

// The count of "# %d book positions", or -1 when the output has none.
int CBookPositions(const std::string& szOut) {
    const std::size_t ich = szOut.rfind("# ");
    if (ich == std::string::npos)
        return -1;
    int c = -1;
    char szWord[16];
    if (std::sscanf(szOut.c_str() + ich, "# %d book %15s", &c, szWord) != 2 ||
        std::strcmp(szWord, "positions") != 0)
        return -1;
    return c;
}

// Whether a dump reads back as the book it came from: each line must have
// fewer characters than the compiler reads as one line (511), and in the
// compact form no book line may have come out as blanks alone, or blanks
// and a trailing comment (a line without moves of its own, or whose moves
// all repeat the line before): such a line reads back as a line of length 0.
// Nor may the book mark moves at all when the form is compact: it blanks a
// move that repeats the line before at the same ply even when the two marks
// differ, and the dump then reads back with the earlier line's mark.
bool FReadsBack(const std::string& szDump, int dmode, bool fMarks) {
    if (dmode == 2 && fMarks)
        return false;
    std::size_t ichStart = 0;
    while (ichStart < szDump.size()) {
        std::size_t ichEnd = szDump.find('\n', ichStart);
        if (ichEnd == std::string::npos)
            ichEnd = szDump.size();
        const std::string szLine = szDump.substr(ichStart, ichEnd - ichStart);
        if (szLine.size() >= 511)
            return false;
        const std::size_t ichText = szLine.find_first_not_of(' ');
        if (dmode == 2 && !szLine.empty() && szLine[0] == ' ' &&
            (ichText == std::string::npos || szLine[ichText] == '('))
            return false;
        ichStart = ichEnd + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VFuzzQuietStdout();
    VFuzzInitChess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb) {
    if (cb > 65536)
        return 0;
    static const std::string szBook = SzTempPath("book.opn");
    static const std::string szDump = SzTempPath("dump.opn");
    VWriteFile(szBook, reinterpret_cast<const char*>(pb), cb);

    const COMPILE compile = CompileBook(szBook, 0);
    const int cPositions = CBookPositions(compile.szOut);
    FUZZ_CHECK(compile.fOk == (cPositions >= 0));
    if (!compile.fOk)
        FUZZ_CHECK(compile.szOut.find("# Book error (") != std::string::npos);
    for (int dmode = 1; dmode <= 2; dmode++) {
        const COMPILE dump = CompileBook(szBook, dmode);
        FUZZ_CHECK(!dump.fOk);
        if (!compile.fOk || !FReadsBack(dump.szOut, dmode, std::memchr(pb, '?', cb) != nullptr))
            continue;
        VWriteFile(szDump, dump.szOut.data(), dump.szOut.size());
        const COMPILE again = CompileBook(szDump, 0);
        if (!again.fOk || CBookPositions(again.szOut) != cPositions) {
            std::fprintf(stderr, "dump mode %d does not compile back to %d positions:\n%s\n", dmode,
                         cPositions, again.szOut.c_str());
            FUZZ_CHECK(false);
        }
    }
    return 0;
}
