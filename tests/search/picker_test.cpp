// picker_test.cpp: the main search's move picker hands out a node's moves in
// the order of a plain partial selection sort of its marked list, whatever
// its shortcuts (the note's first pick, the end of the scans once no keyed
// move is left, the look-ahead).
#include <string>
#include <vector>

#include "search/picker.h"
#include "tests/search/engine_fixture.h"

namespace {

// Middlegames with many captures, promotions of every kind, and a position
// with no capture at all.
const char* const rgszPicker[] = {
    szSTARTFEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
};

bool FSameMove(const CM& cmA, const CM& cmB) {
    return cmA.isqFrom == cmB.isqFrom && cmA.isqTo == cmB.isqTo && cmA.iOrder == cmB.iOrder &&
           cmA.cmf == cmB.cmf;
}

// The keys the marks give: the first move that is the previous variation's
// and the first that each table entry names gain their bits.
void VMarkByHand(std::vector<CM>* prgcm, const CM& cmPv, const HASHE* rgphashe[2]) {
    for (CM& cm : *prgcm) {
        if (cm.isqFrom == cmPv.isqFrom && cm.isqTo == cmPv.isqTo && cm.cmf == cmPv.cmf) {
            cm.iOrder |= iorderPV;
            break;
        }
    }
    for (int iphashe = 0; iphashe < 2; iphashe++) {
        for (CM& cm : *prgcm) {
            const HASHD hashd = HashdOfHashe(rgphashe[iphashe]);
            if (cm.isqFrom == hashd.isqFrom && cm.isqTo == hashd.isqTo &&
                static_cast<int>(cm.cmf & cmfPROMOTE) == hashd.pcPromote) {
                cm.iOrder |= iorderHASH;
                break;
            }
        }
    }
}

// The order of a plain partial selection sort: at each of the first
// icmSELECTED places the first move with the largest key among the rest.
std::vector<CM> RgcmSelected(std::vector<CM> rgcm) {
    for (std::size_t icm = 0; icm < rgcm.size() && icm < icmSELECTED; icm++) {
        std::size_t icmBest = icm;
        for (std::size_t icmT = icm + 1; icmT < rgcm.size(); icmT++)
            if (rgcm[icmT].iOrder > rgcm[icmBest].iOrder)
                icmBest = icmT;
        std::swap(rgcm[icm], rgcm[icmBest]);
    }
    return rgcm;
}

}  // namespace

// Along random games, each list gets a previous variation's move and two
// table moves (each a random move of the list, or none), and the picker,
// with the look-ahead and without it, hands out the list in the order of a
// plain selection sort of the list with their keys raised.
TEST_F(EngineTest, PickerHandsOutTheSelectionSortsOrder) {
    std::uint32_t uRand = 2468;
    const auto URandom = [&uRand](std::uint32_t u) {
        uRand = uRand * 1103515245u + 12345u;
        return (uRand >> 16) % u;
    };
    int cnode = 0;
    for (const char* szFen : rgszPicker) {
        for (int igame = 0; igame < 4; igame++) {
            SetUpFen(szFen);
            STE* pste = Root();
            for (int ply = 0; ply < 40; ply++, pste++) {
                GENNOTE gnoteGen;
                VGenAllMovesNoted(pcon, pste, &gnoteGen);
                const std::vector<CM> rgcmGen(pste->pcmFirst, (pste + 1)->pcmFirst);
                const auto CmAny = [&]() {
                    const std::uint32_t icm = URandom(static_cast<std::uint32_t>(rgcmGen.size()) + 1);
                    return icm < rgcmGen.size() ? rgcmGen[icm] : cmNIL;
                };
                const CM cmPv = CmAny();
                HASHE rghashe[2]{};
                const HASHE* rgphashe[2] = {&rghashe[0], &rghashe[1]};
                for (HASHE& hashe : rghashe) {
                    const CM cm = CmAny();
                    HASHD hashd{};
                    hashd.isqFrom = static_cast<std::int8_t>(cm.isqFrom);
                    hashd.isqTo = static_cast<std::int8_t>(cm.isqTo);
                    hashd.pcPromote = static_cast<std::int8_t>(cm.cmf & cmfPROMOTE);
                    VWriteHashe(&hashe, 0, hashd);
                }
                std::vector<CM> rgcmMarked = rgcmGen;
                VMarkByHand(&rgcmMarked, cmPv, rgphashe);
                const std::vector<CM> rgcmWant = RgcmSelected(rgcmMarked);
                for (int plyDepth = 0; plyDepth <= 1; plyDepth++) {
                    std::copy(rgcmGen.begin(), rgcmGen.end(), pste->pcmFirst);
                    GENNOTE gnote = gnoteGen;
                    pste->cmPvPrev = cmPv;
                    pste->phashe0 = &rghashe[1];
                    pste->phashe1 = &rghashe[0];
                    pste->plyDepth = plyDepth;
                    std::vector<CM> rgcmPicked;
                    PICKER pick;
                    for (CM* pcm = PcmFirstPick(&pick, pcon, pste, &gnote); pcm;
                         pcm = PcmNextPick(&pick, pcon, pste))
                        rgcmPicked.push_back(*pcm);
                    ASSERT_EQ(rgcmPicked.size(), rgcmWant.size()) << szFen << " after " << ply;
                    for (std::size_t icm = 0; icm < rgcmWant.size(); icm++)
                        ASSERT_TRUE(FSameMove(rgcmPicked[icm], rgcmWant[icm]))
                            << szFen << " after " << ply << " plies, depth " << plyDepth
                            << ", move " << icm;
                    cnode++;
                }
                pste->phashe0 = pste->phashe1 = nullptr;
                VGenLegalMoves(pcon, pste);
                const std::vector<CM> rgcmLegal(pste->pcmFirst, (pste + 1)->pcmFirst);
                if (rgcmLegal.empty())
                    break;
                const CM cm = rgcmLegal[URandom(static_cast<std::uint32_t>(rgcmLegal.size()))];
                VMakeMoveInline(pcon, pste, &cm);
                (pste + 1)->fInCheck = FInCheck(pcon, (pste + 1)->co);
            }
        }
    }
    EXPECT_GT(cnode, 500);
}
