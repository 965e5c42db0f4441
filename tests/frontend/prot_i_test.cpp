// prot_i_test.cpp: the forms of the recurring protocol lines.
#include "frontend/prot_i.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a plain function pointer, so only lambdas that capture nothing can be passed and each must
// hold its arguments itself. Captures cannot be nested: pfn must not start one of its own.
std::string Captured(void (*pfn)()) {
    testing::internal::CaptureStdout();
    pfn();
    return testing::internal::GetCapturedStdout();
}

// A null reason drops the braces with it, while an empty comment still prints its "# ". In the
// last check the argument holds a "%s" of its own, which must come out as it stands: the finished
// text may not serve as a format again.
TEST(ProtocolLines, Forms) {
    EXPECT_EQ(Captured([] { VPrSendResult("1-0", "White mates"); }), "1-0 {White mates}\n");
    EXPECT_EQ(Captured([] { VPrSendResult("1/2-1/2", nullptr); }), "1/2-1/2\n");
    EXPECT_EQ(Captured([] { VPrSendHint("e2e4"); }), "Hint: e2e4\n");
    EXPECT_EQ(Captured([] { VPrOfferDraw(); }), "offer draw\n");
    EXPECT_EQ(Captured([] { VPrSendComment("%s", ""); }), "# \n");
    EXPECT_EQ(Captured([] { VPrSendComment("Opponent is: %s", "a%sb"); }), "# Opponent is: a%sb\n");
}

// The limit counts the text alone: the "# " before it and the newline after it are still written,
// 258 characters in all. A cut that lost the newline would run the next protocol line into the
// comment.
TEST(ProtocolLines, CommentsAreCutTo255Characters) {
    EXPECT_EQ(Captured([] { VPrSendComment("%s", std::string(400, 'n').c_str()); }),
              "# " + std::string(255, 'n') + "\n");
}

TEST(ProtocolLines, MyNameFitsTheCallersBuffer) {
    char sz[64];
    // The function returns the caller's buffer, which lets the result be compared directly.
    EXPECT_STREQ(VPrMyName(sz, sizeof sz), "Tolvex, Release 02 QX");
    // Seven bytes hold six characters and the terminating null, so the name is cut after its first
    // word.
    char szShort[7];
    EXPECT_STREQ(VPrMyName(szShort, sizeof szShort), "Tolvex");
}

// The engine starts between done=0 and the other features (its start-up
// comments come there); when it cannot start, nothing more is written. The
// settings come last, before done=1; with no settings file beside the test
// and no engine started, with their defaults.
TEST(Features, EngineStartsRightAfterDoneZero) {
    testing::internal::CaptureStdout();
    // The callback stands in for starting the engine; its 1 lets the features follow, and the
    // function then returns 1.
    EXPECT_EQ(FPrSendFeatures([] {
                  VPrSendComment("starting");
                  return 1;
              }),
              1);
    // The whole output is compared as one string, so a new feature, a changed default or another
    // order has to be entered here as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "feature done=0\n"
              "# starting\n"
              "feature ping=1\n"
              "feature setboard=1\n"
              "feature sigint=0\n"
              "feature sigterm=0\n"
              "feature colors=0\n"
              "feature name=1\n"
              "feature draw=1\n"
              "feature time=1\n"
              "feature reuse=1\n"
              "feature analyze=1\n"
              "feature ics=1\n"
              "feature myname=\"Tolvex, Release 02 QX\"\n"
              "feature memory=1\n"
              "feature smp=1\n"
              "feature option=\"Resign -check 1\"\n"
              "feature option=\"Use book -check 1\"\n"
              "feature option=\"Book file -file tolvex.opn\"\n"
              "feature option=\"UCI_LimitStrength -check 0\"\n"
              "feature option=\"UCI_Elo -spin 1500 600 1800\"\n"
              "feature option=\"Seed -spin 0 0 2147483647\"\n"
              "feature option=\"Clear Hash -button\"\n"
              "feature option=\"MultiPV -spin 1 1 32\"\n"
              "feature done=1\n");

    testing::internal::CaptureStdout();
    // A callback that returns 0 makes the function return 0, and the closing done=1 is left out
    // too.
    EXPECT_EQ(FPrSendFeatures([] { return 0; }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "feature done=0\n");
}

}  // namespace

namespace {

// The same senders in a UCI session; the session's word is set back after.
struct UCISESSION {
    // The destructor restores xboard's form even when a failed assertion leaves the test early. It
    // stores 0 and not the former value, so sessions must not be nested.
    UCISESSION() { fUci = 1; }
    ~UCISESSION() { fUci = 0; }
};

// Results, hints, draw offers and empty comments print nothing in UCI form, though xboard gets a
// line for each. A search must still be answered, so an empty move becomes "bestmove 0000", and an
// empty second move only drops the "ponder" part.
TEST(ProtocolLines, UciForms) {
    UCISESSION session;
    EXPECT_EQ(Captured([] { VPrSendComment("%d book positions", 12); }), "info string 12 book positions\n");
    EXPECT_EQ(Captured([] { VPrSendComment("%s", ""); }), "");
    EXPECT_EQ(Captured([] { VPrSendResult("1-0", "White mates"); }), "");
    EXPECT_EQ(Captured([] { VPrSendHint("e2e4"); }), "");
    EXPECT_EQ(Captured([] { VPrOfferDraw(); }), "");
    EXPECT_EQ(Captured([] { VPrSendMove("e7e8q", "d8e8"); }), "bestmove e7e8q ponder d8e8\n");
    EXPECT_EQ(Captured([] { VPrSendMove("e2e4", ""); }), "bestmove e2e4\n");
    EXPECT_EQ(Captured([] { VPrSendMove("", ""); }), "bestmove 0000\n");
    EXPECT_EQ(Captured([] { VErrorWb("game too long", "e2e4"); }), "info string game too long: e2e4\n");
    EXPECT_EQ(Captured([] { VPrIllegalMove("e2e5"); }), "info string illegal move e2e5\n");
    EXPECT_EQ(Captured([] { VPrIllegalPosition(); }), "info string illegal position\n");
    EXPECT_EQ(Captured([] { VPrSendBookPv("(e4, d4)"); }), "info string book moves (e4, d4)\n");
}

TEST(ProtocolLines, MoveLinesOfXboard) {
    EXPECT_EQ(Captured([] { VPrSendMove("e2e4", "e7e5"); }), "1. ... e2e4\n");
    // From protocol version 2 on the move line takes its newer form. The reply passed second
    // appears in neither xboard form.
    iProtover = 2;
    EXPECT_EQ(Captured([] { VPrSendMove("e2e4", "e7e5"); }), "move e2e4\n");
    // iProtover is global, so it is set back for the tests that run later.
    iProtover = 1;
}

// Thinking lines: xboard's numbers in centiseconds with "++" and "--" after
// a fail high or low; UCI's in milliseconds, bounds named, mates in moves
// (a mate at ply p scores 32767 - p for the mating side).
TEST(ProtocolLines, ThinkingLines) {
    struct PVCASE {
        int val;
        // The kind of bound: 0 is an exact score, 1 a fail high ("++", lowerbound) and 2 a fail
        // low ("--", upperbound).
        int pvk;
        // Milliseconds. 1234 prints as 123 centiseconds, the rest dropped, and gives 45678 * 1000
        // / 1234 = 37016 nodes per second. A time of 0 is counted as 1 millisecond there, which
        // yields 45678000 and avoids a division by zero.
        unsigned tm;
        const char* szPv;
        const char* szXboard;
        const char* szUci;
    } rgcase[] = {
        {37, 1, 1234, "Nf3", "5 37 123 45678 Nf3\n++\n",
         "info depth 5 score cp 37 lowerbound nodes 45678 time 1234 nps 37016 pv Nf3\n"},
        {-20, 2, 0, "", "5 -20 0 45678 \n--\n",
         "info depth 5 score cp -20 upperbound nodes 45678 time 0 nps 45678000\n"},
        {32766, 0, 10, "a", "5 32766 1 45678 a\n", "info depth 5 score mate 1 nodes 45678 time 10 nps 4567800 pv a\n"},
        {32764, 0, 10, "a", "5 32764 1 45678 a\n", "info depth 5 score mate 2 nodes 45678 time 10 nps 4567800 pv a\n"},
        {-32765, 0, 10, "a", "5 -32765 1 45678 a\n",
         "info depth 5 score mate -1 nodes 45678 time 10 nps 4567800 pv a\n"},
        {-32763, 0, 10, "a", "5 -32763 1 45678 a\n",
         "info depth 5 score mate -2 nodes 45678 time 10 nps 4567800 pv a\n"},
        {32266, 0, 10, "a", "5 32266 1 45678 a\n", "info depth 5 score cp 32266 nodes 45678 time 10 nps 4567800 pv a\n"},
    };
    // Mate scores turn plies into moves, rounded up: 32764 is 32767 - 3, a mate at ply 3 and so
    // "mate 2", while -32765 lies at ply 2 and gives "mate -1". 32266 would be 501 plies away and
    // stays a centipawn score.
    for (const PVCASE& c : rgcase) {
        testing::internal::CaptureStdout();
        VPrSendPv(5, c.val, c.pvk, c.tm, 45678, c.szPv);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.szXboard) << c.val;
        // Declared between the two halves, so the call above prints xboard's form and the one
        // below UCI's; the end of each pass switches back for the next case.
        UCISESSION session;
        testing::internal::CaptureStdout();
        VPrSendPv(5, c.val, c.pvk, c.tm, 45678, c.szPv);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.szUci) << c.val;
    }
}

}  // namespace
