// lines_test.cpp: trees of book lines written with the engine's own SAN and
// played with its own game moves: random games from the start position and a
// few chosen lines. The compiler must store exactly the positions of the
// unmarked moves, print every line back in the fuller dump, leave the last
// line's position as the game, and reject a line at a token that differs
// from the engine's SAN in its check mark, capture mark or disambiguation.
#include <set>
#include <string>
#include <vector>

#include "tests/book/book_fixture.h"

namespace {

constexpr std::int32_t cbBIGBOOK = 1 << 22;  // room for every position of the trees
constexpr int cplyLINEMAX = 256;

// A generator of the test's own, so that the games stay the same whatever
// the engine draws.
struct RNG {
    std::uint32_t x;
    int Next(int n) {
        x = x * 1664525u + 1013904223u;
        return static_cast<int>((x >> 8) % static_cast<std::uint32_t>(n));
    }
};

// What the games of a tree went through; each must come up.
struct COVERAGE {
    int cCapture = 0, cEp = 0, cEpKey = 0, cCastleShort = 0, cCastleLong = 0;
    int cPromotion = 0, cUnderpromotion = 0, cCheck = 0, cMate = 0;
    int cFileShown = 0, cRankShown = 0;
    void Add(const COVERAGE& cov) {
        cCapture += cov.cCapture;
        cEp += cov.cEp;
        cEpKey += cov.cEpKey;
        cCastleShort += cov.cCastleShort;
        cCastleLong += cov.cCastleLong;
        cPromotion += cov.cPromotion;
        cUnderpromotion += cov.cUnderpromotion;
        cCheck += cov.cCheck;
        cMate += cov.cMate;
        cFileShown += cov.cFileShown;
        cRankShown += cov.cRankShown;
    }
};

// A move of the line being written: its SAN, its mark (inherited ones
// included) and its coordinates.
struct LINEMOVE {
    std::string szSan;
    bool fQ;
    std::string szCoord;
};

class LinesTest : public BookTest {
protected:
    std::string szBook;      // the lines in the book's form
    std::string szFullDump;  // the fuller dump of the same lines
    std::set<HASHK> sethashk;
    std::vector<LINEMOVE> rgmv;  // the line being written, carried moves included
    int plyLineStart = 0;
    COVERAGE cov;

    // A standalone line with one token changed, and the error it must give.
    struct MUTANT {
        std::string szLine;
        std::string szMessage;
    };
    std::vector<MUTANT> rgmutant;

    void Clear() {
        szBook.clear();
        szFullDump.clear();
        sethashk.clear();
        rgmv.clear();
        rgmutant.clear();
        cov = COVERAGE{};
    }

    // Starts a line at plyStart of the previous one: its moves up to there
    // are played as the game, and its first token names the start.
    void StartLine(int plyStart) {
        rgmv.resize(static_cast<std::size_t>(plyStart));
        std::string szCoords;
        for (const LINEMOVE& mv : rgmv)
            szCoords += mv.szCoord + " ";
        Play(szCoords);
        szBook += std::to_string(plyStart / 2 + 1) + (plyStart % 2 ? "..." : ".");
        plyLineStart = plyStart;
    }

    void EndLine() {
        szBook += "\n";
        for (std::size_t ply = 0; ply < rgmv.size(); ply++) {
            if (ply % 2 == 0)
                szFullDump += std::to_string(ply / 2 + 1) + ". ";
            szFullDump += rgmv[ply].szSan + (rgmv[ply].fQ ? "? " : " ");
        }
        szFullDump += "\n";
    }

    // Plays a legal move of the current position as the line's next move.
    void AddMove(const CM& cm, bool fMark) {
        const int ply = static_cast<int>(rgmv.size());
        const std::string szSan = SzSan(cm);
        const bool fQ = fMark || (ply >= 2 && rgmv[static_cast<std::size_t>(ply) - 2].fQ);
        char szCoord[8];
        VCmToSz(&cm, szCoord);
        Count(cm, szSan);
        ASSERT_EQ(FAdvance(pcon, szCoord), 1);
        CountEpKey();
        if (!fQ)
            sethashk.insert(pcon->game.arghashkFull[pcon->game.ccm]);
        szBook += ' ';
        if (ply % 2 == 0 && ply != plyLineStart)
            szBook += std::to_string(ply / 2 + 1) + ". ";
        szBook += szSan + (fMark ? "?" : "");
        rgmv.push_back({szSan, fQ, szCoord});
        if (rgmutant.size() < 400 && ply % 7 == 3)
            AddMutant(cm, ply);
    }

    // The line so far from the start, its last move changed.
    void AddMutant(const CM& cm, int ply) {
        const std::string szSan = rgmv.back().szSan;
        const std::string szBad = SzMutant(szSan, cm, ply % 3);
        if (szBad.empty())
            return;
        std::string szLine;
        int itok = 0;
        for (int plyT = 0; plyT <= ply; plyT++) {
            if (plyT % 2 == 0) {
                szLine += std::to_string(plyT / 2 + 1) + ". ";
                itok++;
            }
            szLine += (plyT == ply ? szBad : rgmv[static_cast<std::size_t>(plyT)].szSan) + " ";
            itok++;
        }
        if (szLine.size() >= 511)
            return;  // longer than the compiler reads as one line
        rgmutant.push_back({szLine + "\n", "Illegal move for " +
                                               std::string(ply % 2 ? "black" : "white") +
                                               ", token " + std::to_string(itok) + " on line"});
    }

    void Count(const CM& cm, const std::string& szSan) {
        cov.cCapture += (cm.cmf & cmfCAPTURE) != 0;
        cov.cEp += (cm.cmf & cmfEP) != 0;
        cov.cCastleShort += szSan.rfind("O-O", 0) == 0 && szSan.rfind("O-O-O", 0) != 0;
        cov.cCastleLong += szSan.rfind("O-O-O", 0) == 0;
        cov.cPromotion += (cm.cmf & cmfPROMOTE) != 0;
        cov.cUnderpromotion += (cm.cmf & cmfPROMOTE) != 0 && (cm.cmf & cmfPROMOTE) != pcQUEEN;
        cov.cCheck += szSan.back() == '+';
        cov.cMate += szSan.back() == '#';
        const std::string szDisamb = SzDisambiguation(szSan);
        cov.cFileShown += szDisamb.find_first_of("abcdefgh") != std::string::npos;
        cov.cRankShown += szDisamb.find_first_of("12345678") != std::string::npos;
    }

    // After a double step: whether an en-passant capture is legal, so that
    // the full key holds the en-passant file.
    void CountEpKey() {
        STE* pste = &pcon->rgste[0];
        if (pste->isqEp == isqNIL)
            return;
        VGenLegalMoves(pcon, pste);
        for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++)
            cov.cEpKey += (pcm->cmf & cmfEP) != 0;
    }

    // A tree of random games: each line starts at a random ply of the one
    // before (mostly near its end, so that games grow long) and plays random
    // legal moves, a few of them marked.
    void RandomTree(std::uint32_t uSeed, int cLines) {
        RNG rng{uSeed};
        for (int iLine = 0; iLine < cLines; iLine++) {
            const int cply = static_cast<int>(rgmv.size());
            const int cplyBackMax = rng.Next(4) == 0 ? cply : std::min(cply, 12);
            StartLine(cply - rng.Next(cplyBackMax + 1));
            const int cplyNew = 1 + rng.Next(40);
            for (int i = 0; i < cplyNew && static_cast<int>(rgmv.size()) < cplyLINEMAX; i++) {
                STE* pste = &pcon->rgste[0];
                VGenLegalMoves(pcon, pste);
                const int ccm = CcmOfSte(pste);
                if (ccm == 0)
                    break;
                // En-passant captures and castling are rare in random
                // games: when there is one, it is played half the time.
                CM cm = pste->pcmFirst[rng.Next(ccm)];
                for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
                    if ((pcm->cmf & (cmfEP | cmfCASTLE)) != 0 && rng.Next(2) == 0)
                        cm = *pcm;
                }
                AddMove(cm, rng.Next(100) == 0);
                if (HasFatalFailure())
                    return;
            }
            EndLine();
        }
    }

    // A line of the given SAN texts ("?" marks a move) that starts at
    // plyStart of the previous one.
    void ScriptedLine(int plyStart, const std::vector<std::string>& rgszSan) {
        StartLine(plyStart);
        for (const std::string& szToken : rgszSan) {
            const bool fMark = szToken.back() == '?';
            const std::string szSan = fMark ? szToken.substr(0, szToken.size() - 1) : szToken;
            STE* pste = &pcon->rgste[0];
            VGenLegalMoves(pcon, pste);
            bool fFound = false;
            for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst && !fFound; pcm++) {
                const CM cm = *pcm;
                if (SzSan(cm) != szSan)
                    continue;
                AddMove(cm, fMark);
                fFound = true;
            }
            ASSERT_TRUE(fFound) << szSan;
        }
        EndLine();
    }

    // Compiles the tree and checks the store, the fuller dump, the position
    // left behind and the changed tokens.
    void CheckTree() {
        COMPILED res = Compile(szBook, cbBIGBOOK);
        ASSERT_EQ(res.f, 1) << res.out;
        EXPECT_EQ(res.out, "# " + std::to_string(sethashk.size()) + " book positions\n");
        int cMissing = 0;
        for (HASHK hashk : sethashk)
            cMissing += !FBnHashSet(hashk);
        EXPECT_EQ(cMissing, 0);

        // The engine's position is the last line's, as a game.
        EXPECT_TRUE(FPositionOk(pcon, &pcon->rgste[0]));
        const GAME game = pcon->game;
        std::string szCoords;
        for (const LINEMOVE& mv : rgmv)
            szCoords += mv.szCoord + " ";
        Play(szCoords);
        EXPECT_EQ(game.ccm, pcon->game.ccm);
        EXPECT_EQ(game.arghashkFull[game.ccm], pcon->game.arghashkFull[pcon->game.ccm]);

        res = Compile(szBook, cbBIGBOOK, dmodeFULL);
        EXPECT_EQ(res.f, 0);
        EXPECT_EQ(res.out, szFullDump);

        for (const MUTANT& mutant : rgmutant) {
            res = Compile(mutant.szLine, cbBIGBOOK);
            EXPECT_EQ(res.out, SzError(1, mutant.szMessage)) << mutant.szLine;
        }
    }
};

TEST_F(LinesTest, RandomTrees) {
    COVERAGE covAll;
    for (std::uint32_t uSeed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(uSeed));
        Clear();
        RandomTree(uSeed, 150);
        if (HasFatalFailure())
            return;
        CheckTree();
        covAll.Add(cov);
    }
    // The games went through every kind of move and of SAN text.
    EXPECT_GT(covAll.cCapture, 0);
    EXPECT_GT(covAll.cEp, 0);
    EXPECT_GT(covAll.cEpKey, 0);
    EXPECT_GT(covAll.cCastleShort, 0);
    EXPECT_GT(covAll.cCastleLong, 0);
    EXPECT_GT(covAll.cPromotion, 0);
    EXPECT_GT(covAll.cUnderpromotion, 0);
    EXPECT_GT(covAll.cCheck, 0);
    EXPECT_GT(covAll.cMate, 0);
    EXPECT_GT(covAll.cFileShown, 0);
    EXPECT_GT(covAll.cRankShown, 0);
}

// Lines chosen for what random games seldom reach: an en-passant capture
// that would expose the king (the full key has no en-passant file) beside
// one that is legal, a pinned rival that needs no disambiguation, a mate,
// and a mark inherited through a line that continues another.
TEST_F(LinesTest, ChosenLines) {
    ScriptedLine(0, {"e4", "d5", "exd5", "e5", "f4", "Qe7", "fxe5", "f5"});
    ScriptedLine(4, {"f4", "Nc6", "fxe5", "f5", "exf6"});
    ScriptedLine(0, {"e4", "e6", "d4", "Bb4+", "Nc3", "Nf6", "Ne2"});
    ScriptedLine(0, {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7#"});
    ScriptedLine(0, {"d4", "d5", "c4?", "e6", "Nc3", "Nf6", "Bg5", "Be7"});
    ScriptedLine(4, {"Nf3", "Nf6", "Bg5"});
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(rgmv[4].fQ && rgmv[6].fQ && !rgmv[5].fQ);  // Nf3 and Bg5 inherit the mark
    EXPECT_EQ(cov.cEp, 1);
    // dxe6 after e5 and exf6 after the second f5; after the first, exf6
    // would expose the king to the queen.
    EXPECT_EQ(cov.cEpKey, 2);
    EXPECT_EQ(cov.cMate, 1);
    CheckTree();
}

}  // namespace
