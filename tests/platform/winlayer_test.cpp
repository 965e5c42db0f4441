// winlayer_test.cpp: the tables' memory, the generator, the settings file
// reader, line reading, the thread priority switch and the process set-up.
#include "platform/winlayer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The tables' memory reads as zeros, and takes what is written.
TEST(ZeroedMemory, ReadsAsZerosAndKeepsWhatIsWritten) {
    const std::size_t cb = 1 << 20;
    auto* pb = static_cast<unsigned char*>(PvAllocZeroed(cb));
    ASSERT_NE(pb, nullptr);
    pb[cb - 1] = 1;
    pb[cb / 2] = 2;
    std::size_t cNonzero = 0;
    for (std::size_t ib = 0; ib < cb; ib++)
        cNonzero += pb[ib] != 0;
    EXPECT_EQ(cNonzero, 2u);
    EXPECT_EQ(pb[cb / 2], 2);
    VFreeZeroed(pb, cb);
}

// A table's size for a budget: the largest power of two of entries that
// fits, at least one, at most the table's largest, cut when the budget
// would hold twice that.
TEST(TableSize, LargestPowerOfTwoThatFits) {
    struct {
        std::int32_t cbMax;
        std::uint64_t cbEntry;
        std::uint32_t centryMax;
        std::uint32_t centry;
        bool fCut;
    } rgcase[] = {
        {63, 32, 1u << 24, 1, false},  {64, 32, 1u << 24, 2, false},
        {127, 32, 1u << 24, 2, false}, {128, 32, 1u << 24, 4, false},
        {0, 32, 1u << 24, 1, false},   {-1, 32, 1u << 24, 1, false},
        {1000000, 16, 1u << 25, 32768, false}, {1048576, 16, 1u << 25, 65536, false},
        {1023, 16, 32, 32, false},     {1024, 16, 32, 32, true},
        {2147483647, 32, 1u << 24, 1u << 24, true},
    };
    for (const auto& c : rgcase) {
        bool fCut = !c.fCut;
        EXPECT_EQ(CentryOfBudget(c.cbMax, c.cbEntry, c.centryMax, &fCut), c.centry) << c.cbMax;
        EXPECT_EQ(fCut, c.fCut) << c.cbMax;
    }
}

TEST(Rand, DrawsFromStateOneThenFromTheSeed) {
    VSrand(1);
    EXPECT_EQ(IRand(), 41);
    EXPECT_EQ(IRand(), 18467);
    EXPECT_EQ(IRand(), 6334);
    // Reseeding restarts the sequence of that seed.
    VSrand(12345);
    const int r1 = IRand();
    const int r2 = IRand();
    VSrand(12345);
    EXPECT_EQ(IRand(), r1);
    EXPECT_EQ(IRand(), r2);
}

// A file in a fresh temporary directory, removed with it.
class TempDir {
public:
    TempDir() {
        char sz[] = "/tmp/tolvex-test-XXXXXX";
        path_ = mkdtemp(sz);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct INICASE {
    const char* szWhat;
    const char* szFile;  // nullptr: no file at all
    const char* szKey;
    int iExpected;            // from IGetProfileInt with default -7
    const char* szExpected;   // from VGetProfileSz with default "dflt"
};

void PrintTo(const INICASE& ic, std::ostream* pos) { *pos << ic.szWhat; }

const INICASE rginicase[] = {
    {"plain", "[settings]\nMaxHash=2000000\n", "MaxHash", 2000000, "2000000"},
    {"number followed by text", "[settings]\nMaxHash=2000000 bytes\n", "MaxHash", 2000000,
     "2000000 bytes"},
    {"no leading digits", "[settings]\nMaxHash=big\n", "MaxHash", 0, "big"},
    {"empty value", "[settings]\nMaxHash=\n", "MaxHash", 0, ""},
    {"sign", "[settings]\nResign=-1\n", "Resign", -1, "-1"},
    {"beyond int", "[settings]\nMaxHash=99999999999\n", "MaxHash", 2147483647, "99999999999"},
    {"letter case of section and key", "[SETTINGS]\nmaxhash=5\n", "MaxHash", 5, "5"},
    {"blanks around names and values", "  [ Settings ]  \n\t MaxHash  =  7  \n", "MaxHash", 7, "7"},
    {"inner blanks of a value kept", "[settings]\nBookFile =  my book.opn  \n", "BookFile", 0,
     "my book.opn"},
    {"written on Windows", "[settings]\r\nBookFile=x.opn\r\n", "BookFile", 0, "x.opn"},
    {"first of two keys", "[settings]\nUseBook=0\nUseBook=1\n", "UseBook", 0, "0"},
    {"value with an equals sign", "[settings]\nBookFile=a=b\n", "BookFile", 0, "a=b"},
    {"comment lines", "[settings]\n;MaxHash=1\n#MaxHash=2\nMaxHash=3\n", "MaxHash", 3, "3"},
    {"key only in another section", "[other]\nMaxHash=5\n[settings]\nUseBook=0\n", "MaxHash", -7,
     "dflt"},
    {"key after the section ended", "[settings]\nUseBook=0\n[other]\nMaxHash=5\n", "MaxHash", -7,
     "dflt"},
    {"key before any section", "MaxHash=5\n[settings]\n", "MaxHash", -7, "dflt"},
    {"longer key name", "[settings]\nMaxHashX=5\n", "MaxHash", -7, "dflt"},
    {"line without equals sign", "[settings]\nMaxHash\n", "MaxHash", -7, "dflt"},
    {"missing section", "UseBook=0\n", "UseBook", -7, "dflt"},
    {"empty file", "", "UseBook", -7, "dflt"},
    {"last line without newline", "[settings]\nMaxBook=4096", "MaxBook", 4096, "4096"},
    {"missing file", nullptr, "UseBook", -7, "dflt"},
};

class IniTest : public testing::TestWithParam<INICASE> {};

TEST_P(IniTest, ReadsTheSettingsSection) {
    const INICASE& ic = GetParam();
    TempDir dir;
    const std::string file = ic.szFile ? dir.Write("tolvex.ini", ic.szFile) : (dir.Path() / "none.ini").string();
    EXPECT_EQ(IGetProfileIntFile(file.c_str(), ic.szKey, -7), ic.iExpected);
    char sz[512];
    VGetProfileSzFile(file.c_str(), ic.szKey, "dflt", sz, sizeof sz);
    EXPECT_STREQ(sz, ic.szExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTest, testing::ValuesIn(rginicase),
                         [](const testing::TestParamInfo<INICASE>& infoCase) {
                             std::string name;
                             for (const char* pch = infoCase.param.szWhat; *pch; pch++)
                                 name += std::isalnum(static_cast<unsigned char>(*pch)) ? *pch : '_';
                             return name;
                         });

TEST(Ini, TextValuesAreCutToTheBufferAndTo511Characters) {
    TempDir dir;
    const std::string file = dir.Write("tolvex.ini", "[settings]\nBookFile=" + std::string(700, 'b') + "\n");
    char szSmall[8];
    VGetProfileSzFile(file.c_str(), "BookFile", "dflt", szSmall, sizeof szSmall);
    EXPECT_STREQ(szSmall, "bbbbbbb");
    char szLarge[1024];
    VGetProfileSzFile(file.c_str(), "BookFile", "dflt", szLarge, sizeof szLarge);
    EXPECT_EQ(std::string(szLarge), std::string(511, 'b'));
}

// The settings file is the one beside the running executable.
TEST(Ini, SettingsFileLiesBesideTheExecutable) {
    const fs::path ini = fs::canonical("/proc/self/exe").parent_path() / "tolvex.ini";
    char szIni[512];
    VGetIniFile(szIni, sizeof szIni);
    EXPECT_EQ(fs::path(szIni), ini);

    ASSERT_FALSE(fs::exists(ini)) << "remove the stray " << ini;
    EXPECT_EQ(IGetProfileInt("MaxHash", 10000000), 10000000);
    std::ofstream(ini) << "[Settings]\nmaxhash = 2000000 bytes\nbookfile = book two.opn\n";
    EXPECT_EQ(IGetProfileInt("MaxHash", 10000000), 2000000);
    char szBook[512];
    VGetProfileSz("BookFile", "tolvex.opn", szBook, sizeof szBook);
    EXPECT_STREQ(szBook, "book two.opn");
    fs::remove(ini);
    VGetProfileSz("BookFile", "tolvex.opn", szBook, sizeof szBook);
    EXPECT_STREQ(szBook, "tolvex.opn");
}

// Lines come without their newline, and without one carriage return right
// before it; an over-long line is cut and its rest dropped, never returned as
// a line of its own.
TEST(ReadLine, CutsLongLinesAndDropsTheirRest) {
    TempDir dir;
    const std::string file = dir.Write(
        "input", "abc\n\n" + std::string(3000, 'x') + "ping 1\n" + std::string("nul\0byte\n", 9) +
                     "two\r\r\nmid\rdle\n" + std::string(1022, 'y') + "\r\n" +
                     std::string(1023, 'z') + "\r\n" + "last\r\nno newline");
    ASSERT_NE(std::freopen(file.c_str(), "r", stdin), nullptr);
    char sz[1024];
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "abc");
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "");
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_EQ(std::string(sz), std::string(1023, 'x'));
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "nul");  // the line ends at its newline, not at the NUL
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "two\r");  // only the one before the newline goes
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "mid\rdle");
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_EQ(std::string(sz), std::string(1022, 'y'));  // the last character kept
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_EQ(std::string(sz), std::string(1023, 'z'));  // cut before the carriage return
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "last");
    ASSERT_TRUE(FReadStdinLine(sz, sizeof sz));
    EXPECT_STREQ(sz, "no newline");
    EXPECT_FALSE(FReadStdinLine(sz, sizeof sz));
}

TEST(LowPriority, LowersTheCallingThreadOnceAndOnlyIt) {
    auto NiceOfThisThread = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    const int niceMain = NiceOfThisThread();
    int niceBefore = 0, niceOnce = 0, niceTwice = 0;
    std::thread([&] {
        niceBefore = NiceOfThisThread();
        VLowPriority();
        niceOnce = NiceOfThisThread();
        VLowPriority();
        niceTwice = NiceOfThisThread();
    }).join();
    const int niceLowest = 19;
    EXPECT_EQ(niceOnce, std::min(niceBefore + 1, niceLowest));
    EXPECT_EQ(niceTwice, niceOnce);
    EXPECT_EQ(NiceOfThisThread(), niceMain);
}

// xboard interrupts an engine of protocol version 1 with SIGINT before each
// move it sends, and a reader may go away before the last line: neither may
// end the process.
TEST(Process, SurvivesInterruptAndBrokenPipe) {
    VInitProcess();
    EXPECT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(raise(SIGPIPE), 0);
}

}  // namespace
