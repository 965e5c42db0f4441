// perft_test.cpp: leaf counts of the legal-move tree against published
// figures, from tests/data/perft.epd, both with make/unmake of every move and
// with the fast count; and the fast generator against the engine's along
// random games.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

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

// Set-ups where a shortcut of the fast generator could go wrong.
const char* const rgszTricky[] = {
    "8/8/8/KPp4r/8/8/8/k7 w - c6 0 1",             // en passant would bare the king on the rank
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",           // en passant takes the checking pawn
    "b7/8/8/1Pp5/4K3/8/8/7k w - c6 0 1",           // en passant steps into the bishop's check
    "8/8/8/1k6/2pP4/8/8/5B1K b - d3 0 1",          // a pinned pawn takes en passant along its pin
    "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1",         // the en-passant square is occupied
    "4k3/8/3N4/3pP3/8/8/8/4K3 w - d6 0 1",         // ... by a piece of the side to move
    "r3k2r/8/8/8/8/8/6p1/R3K2R w KQkq - 0 1",      // f1 attacked: no castling king side
    "r3k2r/8/8/8/8/8/p7/R3K2R w KQkq - 0 1",       // b1 attacked: castling queen side stands
    "r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1",        // g1 attacked: castling into check
    "4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1",          // no castling out of check
    "4k3/8/8/8/8/5n2/R7/r3K3 w - - 0 1",           // double check: only the king moves
    "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",              // the king may not step along the rook's line
    "5b2/6P1/7K/8/8/8/8/k7 w - - 0 1",             // a pinned pawn promotes by taking its pinner
    "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",            // promotions by push and by capture
    "R3k3/8/8/8/8/8/8/4K3 w - - 0 1",              // set-up with the side not to move in check
};

using MOVEKEY = std::tuple<int, int, std::uint32_t>;

std::vector<MOVEKEY> RgkeyList(const STE* pste) {
    std::vector<MOVEKEY> rgkey;
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++)
        rgkey.emplace_back(pcm->isqFrom, pcm->isqTo, pcm->cmf);
    std::sort(rgkey.begin(), rgkey.end());
    return rgkey;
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

TEST_F(PositionTest, FastPerftSuite) {
    const std::vector<EPD> rgepd = RgepdRead();
    ASSERT_EQ(rgepd.size(), 13u) << "perft.epd not read completely";
    for (const EPD& epd : rgepd) {
        for (const auto& [ply, cnode] : epd.rgdepth) {
            SetUpFen(epd.szFen.c_str());
            EXPECT_EQ(CnodePerftFast(pcon, Root(), ply), cnode) << epd.szFen << " depth " << ply;
            EXPECT_TRUE(FPositionOk(pcon, Root()));
        }
    }
}

// Along random games from the published and the tricky positions, the fast
// generator gives the engine's legal moves in every position, and the two
// counts agree two plies deep.
TEST_F(PositionTest, FastGeneratorAgreesAlongRandomGames) {
    std::vector<std::string> rgszFen(std::begin(rgszTricky), std::end(rgszTricky));
    for (const EPD& epd : RgepdRead())
        rgszFen.push_back(epd.szFen);
    std::uint32_t uRand = 12345;
    int cposition = 0;
    for (const std::string& szFen : rgszFen) {
        for (int igame = 0; igame < 3; igame++) {
            SetUpFen(szFen.c_str());
            STE* pste = Root();
            for (int ply = 0; ply < 40; ply++, pste++) {
                VGenLegalMovesFast(pcon, pste);
                const std::vector<MOVEKEY> rgkeyFast = RgkeyList(pste);
                VGenLegalMoves(pcon, pste);
                ASSERT_EQ(rgkeyFast, RgkeyList(pste)) << szFen << " after " << ply << " plies";
                const int ccm = CcmOfSte(pste);
                ASSERT_EQ(CnodePerftFast(pcon, pste, 2), CnodePerft(pcon, pste, 2))
                    << szFen << " after " << ply << " plies";
                cposition++;
                VGenLegalMoves(pcon, pste);  // the counts above wrote over the list
                if (ccm == 0)
                    break;
                uRand = uRand * 1103515245u + 12345u;
                VMakeMoveInline(pcon, pste, &pste->pcmFirst[(uRand >> 16) % ccm]);
                (pste + 1)->fInCheck = FInCheck(pcon, (pste + 1)->co);
            }
        }
    }
    EXPECT_GT(cposition, 2000);
}

// Along random games (captured pieces stay flagged in their lists there), the
// capture generator's list is the full list's captures in the full list's
// order, ordering keys and flags included: the search's move order depends on
// both. The full generator's note names the list's first move with the
// largest key and counts its keyed moves, as the search's first selection
// would find them by a scan.
TEST_F(PositionTest, CapturesAreTheFullListsCapturesInOrderAndTheNoteHolds) {
    std::vector<std::string> rgszFen(std::begin(rgszTricky), std::end(rgszTricky));
    for (const EPD& epd : RgepdRead())
        rgszFen.push_back(epd.szFen);
    std::uint32_t uRand = 4321;
    int ccapture = 0;
    for (const std::string& szFen : rgszFen) {
        for (int igame = 0; igame < 4; igame++) {
            SetUpFen(szFen.c_str());
            STE* pste = Root();
            for (int ply = 0; ply < 60; ply++, pste++) {
                GENNOTE gnote;
                VGenAllMovesNoted(pcon, pste, &gnote);
                CM* pcmEnd = (pste + 1)->pcmFirst;
                const auto FKeyBelow = [](const CM& cmA, const CM& cmB) {
                    return cmA.iOrder < cmB.iOrder;
                };
                const auto FKeyed = [](const CM& cm) { return cm.iOrder != 0; };
                ASSERT_EQ(gnote.pcmBest, std::max_element(pste->pcmFirst, pcmEnd, FKeyBelow))
                    << szFen << " after " << ply;
                ASSERT_EQ(gnote.ccmKeyed, std::count_if(pste->pcmFirst, pcmEnd, FKeyed))
                    << szFen << " after " << ply;
                std::vector<CM> rgcmFull;
                for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++)
                    if (pcm->cmf & cmfCAPTURE)
                        rgcmFull.push_back(*pcm);
                VGenMoves(pcon, pste, 1);
                const std::vector<CM> rgcmCaptures(pste->pcmFirst, (pste + 1)->pcmFirst);
                ASSERT_EQ(rgcmCaptures.size(), rgcmFull.size()) << szFen << " after " << ply;
                for (std::size_t icm = 0; icm < rgcmFull.size(); icm++) {
                    const CM& cmA = rgcmCaptures[icm];
                    const CM& cmB = rgcmFull[icm];
                    ASSERT_TRUE(cmA.isqFrom == cmB.isqFrom && cmA.isqTo == cmB.isqTo &&
                                cmA.iOrder == cmB.iOrder && cmA.cmf == cmB.cmf)
                        << szFen << " after " << ply << " plies, capture " << icm;
                }
                ccapture += static_cast<int>(rgcmFull.size());
                // A random legal move, a capture every other time when there
                // is one, so that the lists lose pieces.
                VGenLegalMoves(pcon, pste);
                std::vector<CM> rgcmLegal(pste->pcmFirst, (pste + 1)->pcmFirst);
                if (rgcmLegal.empty())
                    break;
                uRand = uRand * 1103515245u + 12345u;
                std::vector<CM> rgcmTaking;
                for (const CM& cm : rgcmLegal)
                    if (cm.cmf & cmfCAPTURE)
                        rgcmTaking.push_back(cm);
                const std::vector<CM>& rgcmFrom =
                    !rgcmTaking.empty() && (uRand & 0x100) ? rgcmTaking : rgcmLegal;
                const CM cm = rgcmFrom[(uRand >> 16) % rgcmFrom.size()];
                VMakeMoveInline(pcon, pste, &cm);
                (pste + 1)->fInCheck = FInCheck(pcon, (pste + 1)->co);
            }
        }
    }
    EXPECT_GT(ccapture, 2000);
}
