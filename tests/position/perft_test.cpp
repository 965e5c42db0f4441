// perft_test.cpp: leaf counts of the legal-move tree against published
// figures, from tests/data/perft.epd, both with the legality module's checks
// and pins and with make/unmake of every move; the two against each other
// along random games; the capture generator against the full one.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "position/legal.h"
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

// Set-ups where a shortcut of the checks and pins could go wrong.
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

// The count below each root move, "move count" a line, with the given way
// of counting: what a failure shows, beside the other way's.
using CNODEFN = std::uint64_t (*)(CON*, STE*, int);

std::string SzDivide(CON* pcon, int plyDepth, CNODEFN pfnCount) {
    STE* pste = &pcon->rgste[0];
    VGenLegalMoves(pcon, pste);
    const std::vector<CM> rgcm(pste->pcmFirst, (pste + 1)->pcmFirst);
    std::string sz;
    for (const CM& cm : rgcm) {
        VMakeMove(pcon, pste, &cm);
        (pste + 1)->fInCheck = FInCheck(pcon, (pste + 1)->co);
        char szMove[8];
        VCmToSz(&cm, szMove);
        sz += std::string(szMove) + " " + std::to_string(pfnCount(pcon, pste + 1, plyDepth - 1)) + "\n";
        VUnmakeMove(pcon, pste, &cm);
    }
    return sz;
}

struct PERFTWAY {
    const char* szName;
    CNODEFN pfnCount;
    CNODEFN pfnOther;
};

const PERFTWAY rgway[] = {
    {"ChecksAndPins", CnodePerft, CnodePerftMakeAll},
    {"MakeAll", CnodePerftMakeAll, CnodePerft},
};

void PrintTo(const PERFTWAY& way, std::ostream* pos) { *pos << way.szName; }

class PerftSuiteTest : public PositionTest, public ::testing::WithParamInterface<PERFTWAY> {};

std::vector<std::string> RgszSorted(const std::vector<CM>& rgcm) {
    std::vector<std::string> rgsz;
    for (const CM& cm : rgcm) {
        char sz[8];
        VCmToSz(&cm, sz);
        rgsz.push_back(sz);
    }
    std::sort(rgsz.begin(), rgsz.end());
    return rgsz;
}

}  // namespace

// The published counts of tests/data/perft.epd, each way of counting. A
// wrong count shows the count below each root move, this way's and the
// other's.
TEST_P(PerftSuiteTest, PublishedCounts) {
    const std::vector<EPD> rgepd = RgepdRead();
    ASSERT_EQ(rgepd.size(), 13u) << "perft.epd not read completely";
    for (const EPD& epd : rgepd) {
        for (const auto& [ply, cnode] : epd.rgdepth) {
            SetUpFen(epd.szFen.c_str());
            const std::uint64_t cnodeFound = GetParam().pfnCount(pcon, Root(), ply);
            EXPECT_TRUE(FPositionOk(pcon, Root()));
            if (cnodeFound == cnode)
                continue;
            ADD_FAILURE() << epd.szFen << " depth " << ply << ": " << cnodeFound << ", not "
                          << cnode << "\nthis way:\n" << SzDivide(pcon, ply, GetParam().pfnCount)
                          << "the other way:\n" << SzDivide(pcon, ply, GetParam().pfnOther);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Perft, PerftSuiteTest, ::testing::ValuesIn(rgway),
                         [](const ::testing::TestParamInfo<PERFTWAY>& infoWay) {
                             return std::string(infoWay.param.szName);
                         });

// Along random games from the published and the tricky positions, the
// legality module keeps exactly the legal generator's moves of the full
// generator's list, and the two ways of counting agree two plies deep.
TEST_F(PositionTest, ChecksAndPinsAgreeWithMakingEveryMoveAlongRandomGames) {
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
                VGenLegalMoves(pcon, pste);
                const std::vector<CM> rgcmLegal(pste->pcmFirst, (pste + 1)->pcmFirst);
                if (FLegalPosition(pcon, pste)) {
                    const CHECKS checks = ChecksOf(pcon, pste->co);
                    ASSERT_EQ(FInCheckOf(checks), pste->fInCheck != 0) << szFen << " after " << ply;
                    VGenMoves(pcon, pste, 0);
                    std::vector<CM> rgcmKept;
                    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++)
                        if (FLegalMove(pcon, pste, pcm, checks))
                            rgcmKept.push_back(*pcm);
                    ASSERT_EQ(RgszSorted(rgcmKept), RgszSorted(rgcmLegal))
                        << szFen << " after " << ply << " plies";
                }
                ASSERT_EQ(CnodePerft(pcon, pste, 2), CnodePerftMakeAll(pcon, pste, 2))
                    << szFen << " after " << ply << " plies";
                cposition++;
                if (rgcmLegal.empty())
                    break;
                uRand = uRand * 1103515245u + 12345u;
                const CM cm = rgcmLegal[(uRand >> 16) % rgcmLegal.size()];
                VMakeMoveInline(pcon, pste, &cm);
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
