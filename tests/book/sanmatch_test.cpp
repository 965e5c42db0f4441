// sanmatch_test.cpp: the compiler's move matching against the engine's own
// SAN and full keys, move by move, in the perft positions and three plies
// deep: castling, en-passant captures with and without a pin,
// promotions, pins, checks and discovered checks.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "book/sanmatch.h"
#include "tests/book/book_fixture.h"

namespace {

struct SEEN {  // what the walk went through; each must come up
    int cMoves = 0, cCastle = 0, cEp = 0, cEpKey = 0, cEpRefused = 0;
    int cPromotion = 0, cCheck = 0, cRival = 0;
};

// Texts shaped like SAN for every destination: pawn pushes and captures,
// promotions, every piece with and without a capture mark, and castling;
// each bare, with "+" and with "#".
std::vector<std::string> RgszSanShapes() {
    std::vector<std::string> rgszBody{"O-O", "O-O-O"};
    for (char chFile = 'a'; chFile <= 'h'; chFile++) {
        for (char chRank = '1'; chRank <= '8'; chRank++) {
            const std::string szSq{chFile, chRank};
            std::vector<std::string> rgszPawn{szSq};
            for (char chFrom : {static_cast<char>(chFile - 1), static_cast<char>(chFile + 1)}) {
                if (chFrom >= 'a' && chFrom <= 'h')
                    rgszPawn.push_back(std::string(1, chFrom) + "x" + szSq);
            }
            for (const std::string& sz : rgszPawn) {
                rgszBody.push_back(sz);
                for (char chPromote : std::string("NBRQ")) {
                    if (chRank == '1' || chRank == '8')
                        rgszBody.push_back(sz + "=" + chPromote);
                }
            }
            for (char chPiece : std::string("NBRQK")) {
                rgszBody.push_back(chPiece + szSq);
                rgszBody.push_back(std::string(1, chPiece) + "x" + szSq);
            }
        }
    }
    std::vector<std::string> rgsz;
    for (const std::string& sz : rgszBody) {
        for (const char* szMark : {"", "+", "#"})
            rgsz.push_back(sz + szMark);
    }
    return rgsz;
}

class SanMatchTest : public BookTest {
protected:
    SEEN seen;

    // Every legal move of the entry: its SAN text names it, and no changed
    // text names any move; after it, the full key is HashkFull's. Then the
    // same below each move, depth - 1 plies deep.
    void Walk(STE* pste, int depth, const std::string& szMoves) {
        VGenLegalMoves(pcon, pste);
        const std::vector<CM> rgcm(pste->pcmFirst, (pste + 1)->pcmFirst);
        std::vector<std::string> rgszSan;
        for (const CM& cm : rgcm) {
            SAN san;
            char sz[16];
            VCmToSan(pcon, pste, &cm, &san);
            VSanToSz(&san, sz);
            rgszSan.push_back(sz);
        }
        for (std::size_t icm = 0; icm < rgcm.size(); icm++) {
            const CM& cm = rgcm[icm];
            const std::string& szSan = rgszSan[icm];
            const CM* pcm = PcmMatchSan(pcon, pste, szSan.c_str());
            ASSERT_NE(pcm, nullptr) << szMoves << szSan;
            EXPECT_TRUE(pcm->isqFrom == cm.isqFrom && pcm->isqTo == cm.isqTo && pcm->cmf == cm.cmf)
                << szMoves << szSan;
            for (int iKind = 0; iKind < 3; iKind++) {
                const std::string szBad = SzMutant(szSan, cm, iKind);
                if (!szBad.empty()) {
                    EXPECT_EQ(PcmMatchSan(pcon, pste, szBad.c_str()), nullptr) << szMoves << szBad;
                }
            }
            Count(cm, szSan);
        }
        // Near the root: no other text shaped like SAN names a move.
        if (depth >= 2) {
            static const std::vector<std::string> rgszShapes = RgszSanShapes();
            const std::set<std::string> setszSan(rgszSan.begin(), rgszSan.end());
            for (const std::string& sz : rgszShapes) {
                EXPECT_EQ(PcmMatchSan(pcon, pste, sz.c_str()) != nullptr, setszSan.count(sz) == 1)
                    << szMoves << sz;
            }
        }
        (pste + 1)->pcmFirst = pste->pcmFirst + rgcm.size();
        for (std::size_t icm = 0; icm < rgcm.size(); icm++) {
            const CM& cm = rgcm[icm];
            VMakeMove(pcon, pste, &cm);
            STE* psteNext = pste + 1;
            psteNext->fInCheck = FInCheck(pcon, psteNext->co);
            const HASHK hashk = HashkFullOfEntry(pcon, psteNext);
            EXPECT_EQ(hashk, HashkFull(pcon, psteNext)) << szMoves << rgszSan[icm];
            if (psteNext->isqEp != isqNIL) {
                const bool fEpKey = hashk != (psteNext->hashk ^ rghashkCf[psteNext->cf]);
                seen.cEpKey += fEpKey;
                seen.cEpRefused += !fEpKey && FEpPseudoLegal(psteNext);
            }
            if (depth > 1)
                Walk(psteNext, depth - 1, szMoves + rgszSan[icm] + " ");
            VUnmakeMove(pcon, pste, &cm);
            if (HasFatalFailure())
                return;
        }
    }

    // Whether the entry's pseudo-legal moves hold an en-passant capture.
    bool FEpPseudoLegal(STE* pste) {
        VGenMoves(pcon, pste, 0);
        for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
            if (pcm->cmf & cmfEP)
                return true;
        }
        return false;
    }

    void Count(const CM& cm, const std::string& szSan) {
        seen.cMoves++;
        seen.cCastle += (cm.cmf & cmfCASTLE) != 0;
        seen.cEp += (cm.cmf & cmfEP) != 0;
        seen.cPromotion += (cm.cmf & cmfPROMOTE) != 0;
        seen.cCheck += szSan.back() == '+';
        seen.cRival += !SzDisambiguation(szSan).empty();
    }
};

TEST_F(SanMatchTest, PerftPositions) {
    std::ifstream in(TOLVEX_TEST_DATA "/perft.epd");
    std::string szLine;
    int cPositions = 0;
    while (std::getline(in, szLine)) {
        const std::string szFen = szLine.substr(0, szLine.find(" ;"));
        SCOPED_TRACE(szFen);
        ASSERT_EQ(FInitCon(pcon, szFen.c_str()), 1);
        Walk(&pcon->rgste[0], 3, "");
        if (HasFatalFailure())
            return;
        cPositions++;
    }
    EXPECT_EQ(cPositions, 13);
    EXPECT_GT(seen.cMoves, 100000);
    EXPECT_GT(seen.cCastle, 0);
    EXPECT_GT(seen.cEp, 0);
    EXPECT_GT(seen.cEpKey, 0);
    EXPECT_GT(seen.cEpRefused, 0);
    EXPECT_GT(seen.cPromotion, 0);
    EXPECT_GT(seen.cCheck, 0);
    EXPECT_GT(seen.cRival, 0);
}

}  // namespace
