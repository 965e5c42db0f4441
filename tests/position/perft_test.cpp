// perft_test.cpp: leaf counts of the legal-move tree against published
// figures, from tests/data/perft.epd.
#include <fstream>
#include <sstream>

#include "tests/position/position_fixture.h"

namespace {

struct EPD {
    std::string szFen;
    std::vector<std::pair<int, std::uint64_t>> rgdepth;
};

std::vector<EPD> RgepdRead() {
    std::vector<EPD> rgepd;
    std::ifstream in(TOLVEX_TEST_DATA "/perft.epd");
    std::string szLine;
    while (std::getline(in, szLine)) {
        if (szLine.empty() || szLine[0] == '#')
            continue;
        EPD epd;
        std::stringstream ss(szLine);
        std::string szField;
        std::getline(ss, epd.szFen, ';');
        while (!epd.szFen.empty() && epd.szFen.back() == ' ')
            epd.szFen.pop_back();
        while (std::getline(ss, szField, ';')) {
            int ply = 0;
            unsigned long long cnode = 0;
            if (std::sscanf(szField.c_str(), "D%d %llu", &ply, &cnode) == 2)
                epd.rgdepth.emplace_back(ply, cnode);
        }
        rgepd.push_back(epd);
    }
    return rgepd;
}

}  // namespace

TEST_F(PositionTest, PerftSuite) {
    const std::vector<EPD> rgepd = RgepdRead();
    ASSERT_EQ(rgepd.size(), 13u) << "perft.epd not read completely";
    for (const EPD& epd : rgepd) {
        for (const auto& [ply, cnode] : epd.rgdepth) {
            SetUpFen(epd.szFen.c_str());
            EXPECT_EQ(CnodePerft(pcon, Root(), ply), cnode) << epd.szFen << " depth " << ply;
            EXPECT_TRUE(FPositionOk(pcon, Root()));
        }
    }
}
