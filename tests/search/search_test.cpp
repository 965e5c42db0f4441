// search_test.cpp: the main search, the think driver and the thinking lines.
#include <regex>

#include "frontend/winboard.h"
#include "tests/search/engine_fixture.h"

TEST_F(EngineTest, MateInOneFoundInTheFirstIteration) {
    iProtover = 2;
    const std::string sz = SzThink("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0);
    EXPECT_TRUE(std::regex_search(sz, std::regex("(^|\n)1 32766 \\d+ \\d+ Ra8#\n"))) << sz;
    EXPECT_EQ(sz.find("\n2 "), std::string::npos) << sz;
    EXPECT_NE(sz.find("move a1a8\n1-0 {White mates}\n"), std::string::npos) << sz;
    EXPECT_EQ(pcon->game.ccm, 1);
    EXPECT_EQ(pcon->smode, smodeIdle);
}
