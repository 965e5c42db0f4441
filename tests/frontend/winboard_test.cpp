// winboard_test.cpp: the tokenizer, the protocol's number reading, the level
// parser and the output channel.
#include "frontend/winboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs one line through CszVectorizeWb and hands the tokens back as strings. The tokenizer works
// on a writable buffer, so the line is copied first; snprintf cuts a line of cchLINE characters or
// more to cchLINE - 1.
std::vector<std::string> Tokens(const std::string& line) {
    char sz[cchLINE];
    std::snprintf(sz, sizeof sz, "%s", line.c_str());
    char* argv[cszTOKENS];
    const int argc = CszVectorizeWb(sz, argv);
    std::vector<std::string> tokens;
    for (int i = 0; i < argc; i++) {
        // Split in place: every token points into the line.
        EXPECT_TRUE(argv[i] >= sz && argv[i] < sz + sizeof sz);
        // The string takes a copy: sz is local, and the pointers in argv die with it.
        tokens.emplace_back(argv[i]);
    }
    return tokens;
}

using VS = std::vector<std::string>;

TEST(Tokenizer, SplitsAtSpacesAndTabs) {
    EXPECT_EQ(Tokens(""), VS{});
    EXPECT_EQ(Tokens("     "), VS{});
    EXPECT_EQ(Tokens(" \t \t"), VS{});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(Tokens("ping 7"), (VS{"ping", "7"}));
    EXPECT_EQ(Tokens("ping\t7"), (VS{"ping", "7"}));
    EXPECT_EQ(Tokens("  level   40 5  0  "), (VS{"level", "40", "5", "0"}));
    EXPECT_EQ(Tokens("\tlevel \t40\t\t5 0\t"), (VS{"level", "40", "5", "0"}));
    EXPECT_EQ(Tokens("name\tJohn Smith"), (VS{"name", "John", "Smith"}));
    EXPECT_EQ(Tokens("e2e4\r"), VS{"e2e4\r"});  // a carriage return stays with the last token
    EXPECT_EQ(Tokens("result 1-0 {White mates}"), (VS{"result", "1-0", "{White", "mates}"}));
}

// The word "name" and 254 times "a" fill indexes 0 to 254, so "last" lands on index 255, the last
// one kept. The 44 words "z" after it must vanish without growing the count or replacing an
// earlier token.
TEST(Tokenizer, KeepsTheFirst256TokensOfALongerLine) {
    std::string line = "name";
    for (int i = 1; i < 255; i++)
        line += " a";
    line += " last";
    for (int i = 256; i < 300; i++)
        line += " z";
    const VS tokens = Tokens(line);
    ASSERT_EQ(tokens.size(), 256u);
    EXPECT_EQ(tokens[0], "name");
    EXPECT_EQ(tokens[255], "last");
    // Exactly 256 tokens, with trailing spaces, are all kept.
    std::string line256 = "a";
    for (int i = 1; i < 256; i++)
        line256 += " b";
    EXPECT_EQ(Tokens(line256 + "   ").size(), 256u);
}

// Reading stops at the first character that is no digit, and text without leading digits gives 0.
// Values beyond 32 bits stick at the nearest 32-bit limit, even where long is wider.
TEST(ReadNumber, LeadingSignAndDigits) {
    const struct {
        const char* sz;
        long l;
    } rgcase[] = {
        {"12", 12},          {"-3", -3},   {"+4", 4},  {"7abc", 7},
        {"abc", 0},          {"", 0},      {"-", 0},   {"3.9", 3},
        {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1},
    };
    for (const auto& c : rgcase)
        EXPECT_EQ(LReadNumber(c.sz), c.l) << '"' << c.sz << '"';
}

// Digits past the third decimal are dropped, not rounded: "2.0005" gives 2000. Too large a value
// sticks at 2147483647 milliseconds, so "9999999999.9" does not wrap round.
TEST(ReadSeconds, DecimalFractionsToTheMillisecond) {
    const struct {
        const char* sz;
        long tm;
    } rgcase[] = {
        {"10", 10000}, {"0.5", 500},     {"1.25", 1250}, {"2.0005", 2000}, {".5", 500},
        {"3x", 3000},  {"1.5s", 1500},   {"-0.5", -500}, {"+2", 2000},     {"abc", 0},
        {"", 0},       {"9999999999.9", 2147483647},
    };
    for (const auto& c : rgcase)
        EXPECT_EQ(LReadSecondsMs(c.sz), c.tm) << '"' << c.sz << '"';
}

// A base without a colon is in minutes, so "5" gives 5 * 60 * 1000 = 300000. With a colon, minutes
// and seconds add up, and an empty side counts as zero: "1:02.1259" gives 60000 + 2125 = 62125.
TEST(Level, ParsesMovesBaseAndIncrement) {
    const struct {
        const char* szMoves;
        const char* szBase;
        const char* szInc;
        int cMoves;
        long tmBase;
        long tmInc;
    } rgcase[] = {
        {"40", "5", "0", 40, 300000, 0},
        {"0", "2:30", "12", 0, 150000, 12000},
        {"0", ":30", "0", 0, 30000, 0},
        {"0", "2:", "0", 0, 120000, 0},
        {"1", "0", "1.5", 1, 0, 1000},  // a fractional increment is dropped
        {"40", "99999999999", "99999999", 40, 2147483647, 2147483647},
        {"40", "0:30.5", "0", 40, 30500, 0},  // seconds to the millisecond
        {"40", "1:02.1259", "0", 40, 62125, 0},
        {"40", ":.75", "0", 40, 750, 0},
        {"-5", "5", "0", 0, 300000, 0},  // a negative count or increment is none
        {"0", "0", "-1", 0, 0, 0},
        {"2147483648", "5", "0", 2147483647, 300000, 0},
    };
    for (const auto& c : rgcase) {
        // No row expects -1, so a result the parser leaves unwritten shows as a mismatch.
        int cMoves = -1;
        long tmBase = -1, tmInc = -1;
        const char* szError = nullptr;
        ASSERT_TRUE(FParseLevel(c.szMoves, c.szBase, c.szInc, &cMoves, &tmBase, &tmInc, &szError))
            << c.szBase;
        EXPECT_EQ(cMoves, c.cMoves) << c.szBase;
        EXPECT_EQ(tmBase, c.tmBase) << c.szBase;
        EXPECT_EQ(tmInc, c.tmInc) << c.szBase;
    }
}

// The error names the side of the colon that failed. A fraction is taken only in the seconds, so
// "1.5" without a colon is a bad minutes value.
TEST(Level, MalformedBaseTimes) {
    const struct {
        const char* szBase;
        const char* szError;
    } rgcase[] = {
        {"5x", "bad 'minutes' value"},   {"-5", "bad 'minutes' value"},
        {"x:30", "bad 'minutes' value"}, {"2:3x", "bad 'seconds' value"},
        {"1:2:3", "bad 'seconds' value"}, {"2:-1", "bad 'seconds' value"},
        {"0:30.5.5", "bad 'seconds' value"}, {"0:3.x", "bad 'seconds' value"},
        {"1.5", "bad 'minutes' value"},
    };
    for (const auto& c : rgcase) {
        long tmBase = -1;
        const char* szError = nullptr;
        EXPECT_FALSE(FParseLevelBase(c.szBase, &tmBase, &szError)) << c.szBase;
        EXPECT_STREQ(szError, c.szError) << c.szBase;
    }
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
std::string Captured(void (*pfn)()) {
    testing::internal::CaptureStdout();
    pfn();
    return testing::internal::GetCapturedStdout();
}

// The newline comes on top of the 1023 characters kept. In the second case the percent signs
// arrive as an argument and must come out unchanged; used as a format, "%n" would write through an
// argument nobody passed.
TEST(Output, LinesAreCutTo1023CharactersAndNeverFormattedFromTheirText) {
    EXPECT_EQ(Captured([] { VSendToWinboard("%s", std::string(2000, 'z').c_str()); }),
              std::string(1023, 'z').append("\n"));
    EXPECT_EQ(Captured([] { VErrorWb("Unknown command", "%s%n%x"); }),
              "Error (Unknown command): %s%n%x\n");
}

// The statement runs in a child process, so redirecting descriptor 1 to 2 leaves the test
// program's own output alone. The condition is false because cszTOKENS is the size of an array,
// and the pattern accepts any line number, so moving the test does not break it.
TEST(AssertDeathTest, WritesSourceAndLineThenAnEmptyLineAndExitsOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message goes to standard output; send it where the death test reads.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Assert(cszTOKENS == 0);
        },
        testing::ExitedWithCode(1), "Assert Failed: winboard_test\\+[0-9]+\n\n");
}

}  // namespace
