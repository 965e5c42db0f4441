// prot_i_test.cpp: the forms of the recurring protocol lines.
#include "frontend/prot_i.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Captured(void (*pfn)()) {
    testing::internal::CaptureStdout();
    pfn();
    return testing::internal::GetCapturedStdout();
}

TEST(ProtocolLines, Forms) {
    EXPECT_EQ(Captured([] { VPrSendResult("1-0", "White mates"); }), "1-0 {White mates}\n");
    EXPECT_EQ(Captured([] { VPrSendResult("1/2-1/2", nullptr); }), "1/2-1/2\n");
    EXPECT_EQ(Captured([] { VPrSendHint("e2e4"); }), "Hint: e2e4\n");
    EXPECT_EQ(Captured([] { VPrOfferDraw(); }), "offer draw\n");
    EXPECT_EQ(Captured([] { VPrSendComment("%s", ""); }), "# \n");
    EXPECT_EQ(Captured([] { VPrSendComment("Opponent is: %s", "a%sb"); }), "# Opponent is: a%sb\n");
}

TEST(ProtocolLines, CommentsAreCutTo255Characters) {
    EXPECT_EQ(Captured([] { VPrSendComment("%s", std::string(400, 'n').c_str()); }),
              "# " + std::string(255, 'n') + "\n");
}

TEST(ProtocolLines, MyNameFitsTheCallersBuffer) {
    char sz[64];
    EXPECT_STREQ(VPrMyName(sz, sizeof sz), "Tolvex, Release 02 QX");
    char szShort[7];
    EXPECT_STREQ(VPrMyName(szShort, sizeof szShort), "Tolvex");
}

// The engine starts between done=0 and the other features (its start-up
// comments come there); when it cannot start, nothing more is written.
TEST(Features, EngineStartsRightAfterDoneZero) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(FPrSendFeatures([] {
                  VPrSendComment("starting");
                  return 1;
              }),
              1);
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
              "feature done=1\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(FPrSendFeatures([] { return 0; }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "feature done=0\n");
}

}  // namespace
