// store_test.cpp: book moves: the bk listing and the move choice of a think.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/winlayer.h"
#include "tests/book/book_fixture.h"

namespace {

class StoreTest : public BookTest {
protected:
    // Runs the book probe of a think; returns its result and its output.
    COMPILED BookMove() {
        ::testing::internal::CaptureStdout();
        const int f = FBookMove(pcon);
        return {f, ::testing::internal::GetCapturedStdout()};
    }

    // A line of moves from the start, in the book's form and move by move.
    struct LONGLINE {
        std::string szBook;                 // the line in the book's form
        std::vector<std::string> rgszSan;   // its moves, one a ply
        std::vector<std::string> rgszCoord;
        // The first cply moves in coordinates, for Play.
        std::string SzPlay(int cply) const {
            std::string sz;
            for (int ply = 0; ply < cply; ply++)
                sz += rgszCoord[ply] + " ";
            return sz;
        }
    };

    // A line of cply plies from the start that never repeats a position: at
    // each ply the first legal move that leads to a new position.
    void LongLine(int cply, LONGLINE* pline) {
        ASSERT_EQ(FInitCon(pcon, szSTARTFEN), 1);
        std::set<HASHK> sethashk{pcon->game.arghashkFull[0]};
        for (int ply = 0; ply < cply; ply++) {
            STE* pste = &pcon->rgste[0];
            VGenLegalMoves(pcon, pste);
            bool fFound = false;
            for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst && !fFound; pcm++) {
                VMakeMove(pcon, pste, pcm);
                const HASHK hashk = HashkFull(pcon, pste + 1);
                VUnmakeMove(pcon, pste, pcm);
                if (sethashk.count(hashk))
                    continue;
                const CM cm = *pcm;
                if (ply % 2 == 0)
                    pline->szBook += std::to_string(ply / 2 + 1) + ". ";
                pline->rgszSan.push_back(SzSan(cm));
                pline->szBook += pline->rgszSan.back() + " ";
                pline->rgszCoord.push_back(SzCoord(cm));
                ASSERT_EQ(FAdvance(pcon, pline->rgszCoord.back().c_str()), 1);
                sethashk.insert(pcon->game.arghashkFull[pcon->game.ccm]);
                fFound = true;
            }
            ASSERT_TRUE(fFound);
        }
        pline->szBook += "\n";
    }

    static std::string SzCoord(const CM& cm) {
        char sz[8];
        VCmToSz(&cm, sz);
        return sz;
    }
};

TEST_F(StoreTest, BkListsBookMovesInGenerationOrder) {
    ASSERT_EQ(Compile("1. e4 e5\n1. d4\n").f, 1);
    Play("");
    EXPECT_EQ(SzBk(), " d4\n e4\n\n");
    Play("e2e4");
    EXPECT_EQ(SzBk(), " e5\n\n");
    Play("g2g4");
    EXPECT_EQ(SzBk(), "\n");
}

// Marked moves are not listed, unless another move order reaches their
// position unmarked; transpositions offer the moves of both orders.
TEST_F(StoreTest, BkAndMarksAndTranspositions) {
    ASSERT_EQ(Compile("1. e4? e5\n1. Nf3 d5 2. d4 Nf6\n1. d4? d5 2. Nf3 c5\n").f, 1);
    Play("");
    EXPECT_EQ(SzBk(), " Nf3\n\n");
    Play("d2d4 d7d5");
    EXPECT_EQ(SzBk(), " Nf3\n\n");  // reached through 1. Nf3 d5 2. d4
    Play("d2d4 d7d5 g1f3");
    EXPECT_EQ(SzBk(), " Nf6\n c5\n\n");  // knights before pawns
}

TEST_F(StoreTest, BookMoveIsPlayedAndAnnounced) {
    ASSERT_EQ(Compile("1. e4\n1. d4\n1. Nf3\n").f, 1);
    for (int iProt : {2, 1}) {
        iProtover = iProt;
        Play("");
        const int coBefore = coToMove.load();
        const COMPILED res = BookMove();
        EXPECT_EQ(res.f, 1);
        ASSERT_EQ(pcon->game.ccm, 1);
        char sz[8];
        VCmToSz(&pcon->game.argcm[0], sz);
        EXPECT_TRUE(std::string("d2d4 e2e4 g1f3").find(sz) != std::string::npos) << sz;
        EXPECT_EQ(res.out, std::string(iProt > 1 ? "move " : "1. ... ") + sz + "\n");
        EXPECT_EQ(coToMove.load(), coBefore ^ 1);
    }
}

// With posting on, the thinking line lists every candidate in generation
// order, although only one is played.
TEST_F(StoreTest, CandidatesArePosted) {
    ASSERT_EQ(Compile("1. e4\n1. d4\n1. Nf3\n").f, 1);
    pcon->fPost = 1;
    std::set<std::string> setszPlayed;
    for (int i = 0; i < 24; i++) {
        Play("");
        const COMPILED res = BookMove();
        ASSERT_EQ(res.f, 1);
        const std::string szHead = "0 0 0 0 (d4, e4, Nf3)\nmove ";
        ASSERT_EQ(res.out.substr(0, szHead.size()), szHead);
        setszPlayed.insert(res.out.substr(szHead.size()));
    }
    // IRand is the program's generator: all three come up in 24 draws.
    EXPECT_EQ(setszPlayed, (std::set<std::string>{"d2d4\n", "e2e4\n", "g1f3\n"}));
}

TEST_F(StoreTest, NoBookMoveOutsideANormalThink) {
    ASSERT_EQ(Compile("1. e4\n").f, 1);
    for (int smode : {smodeAnalyze, smodePonder}) {
        Play("");
        pcon->smode = smode;
        EXPECT_EQ(BookMove().f, 0);
    }
    pcon->smode = smodeThink;
    pcon->fUseBook = 0;
    Play("");
    EXPECT_EQ(BookMove().f, 0);
    pcon->fUseBook = 1;
    Play("e2e4");
    const COMPILED res = BookMove();  // no book move here
    EXPECT_EQ(res.f, 0);
    EXPECT_EQ(res.out, "");
    EXPECT_EQ(pcon->game.ccm, 1);
}

// The book is probed while fewer than 40 plies have been played.
TEST_F(StoreTest, FortyPlyWindow) {
    static_assert(cplyBOOKWINDOW == 40, "the plies below are counted for a 40-ply window");
    LONGLINE line;
    LongLine(42, &line);
    ASSERT_EQ(Compile(line.szBook).f, 1);

    // After 39 plies the book plays the line's 40th move, its only move here.
    Play(line.SzPlay(39));
    EXPECT_EQ(SzBk(), " " + line.rgszSan[39] + "\n\n");
    EXPECT_EQ(BookMove().f, 1);
    ASSERT_EQ(pcon->game.ccm, 40);
    EXPECT_EQ(SzCoord(pcon->game.argcm[39]), line.rgszCoord[39]);

    // After 40 the line's 41st move leads to a book position new to the
    // game (bk lists it among others), but a think no longer asks the book.
    Play(line.SzPlay(40));
    EXPECT_NE(SzBk().find(" " + line.rgszSan[40] + "\n"), std::string::npos);
    const COMPILED res = BookMove();
    EXPECT_EQ(res.f, 0);
    EXPECT_EQ(res.out, "");
    EXPECT_EQ(pcon->game.ccm, 40);
}

// A book move that returns to a position of the game is not offered.
TEST_F(StoreTest, RepetitionFilter) {
    ASSERT_EQ(Compile("1. Nf3 Nf6 2. Ng1 Ng8\n").f, 1);
    Play("g1f3 g8f6 f3g1");
    EXPECT_EQ(SzBk(), " Ng8\n\n");
    EXPECT_EQ(BookMove().f, 0);
    EXPECT_EQ(pcon->game.ccm, 3);
}

// A book named at run time: compiled on a board of its own into the spare
// store, it takes the book's place only when the whole file compiles; the
// book in use (and the game's position) stay as they were otherwise. The
// stores take turns: the keys of a book given up are gone.
TEST_F(StoreTest, BookCompiledAtRunTime) {
    ASSERT_EQ(Compile("1. e4 e5\n").f, 1);
    VReserveBook(szPath.c_str(), cbDEFAULTBOOK);
    Play("d2d4 d7d5");
    const std::string szOther = (dir / "other.opn").string();
    std::ofstream(szOther) << "1. d4 d5 2. c4\n";
    const std::string szBroken = (dir / "broken.opn").string();
    std::ofstream(szBroken) << "1. Nf3 Nf6\n2. Ke3\n";
    struct RUN {
        std::string szFile;  // empty: the book file named so far
        int f;
        std::string szOut;
        std::string szBookFile;
        std::string szBkStart;  // bk in the start position after it
    } rgrun[] = {
        {szOther, 1, "# 3 book positions\n", szOther, " d4\n\n"},
        {(dir / "missing.opn").string(), 0, "# Can't open book: \"" + (dir / "missing.opn").string() + "\"\n",
         szOther, " d4\n\n"},
        {szBroken, 0, "# Book error (" + szBroken + ", line 2) : Illegal move for white, token 2 on line.\n",
         szOther, " d4\n\n"},
        {szPath, 1, "# 2 book positions\n", szPath, " e4\n\n"},
        {szOther, 1, "# 3 book positions\n", szOther, " d4\n\n"},
        {"", 1, "# 3 book positions\n", szOther, " d4\n\n"},
    };
    for (const RUN& run : rgrun) {
        SCOPED_TRACE(run.szFile);
        ::testing::internal::CaptureStdout();
        const int f = FRecompileBook(run.szFile.empty() ? nullptr : run.szFile.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), run.szOut);
        EXPECT_EQ(f, run.f);
        EXPECT_EQ(SzBookFile(), run.szBookFile);
        EXPECT_EQ(pcon->game.ccm, 2);  // the game is untouched
        EXPECT_TRUE(FPositionOk(pcon, PsteRoot(pcon)));
        Play("");
        EXPECT_EQ(SzBk(), run.szBkStart);
        Play("d2d4 d7d5");
    }
    EXPECT_EQ(FBookCompiled(), 1);
}

// Start-up with the book off keeps the book file's name and reserves both
// stores: the first book compiled at run time is the book.
TEST_F(StoreTest, BookFirstCompiledAtRunTime) {
    ASSERT_EQ(Compile("1. g4\n").f, 1);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(FGenBook(pcon, (dir / "missing.opn").c_str(), cbDEFAULTBOOK, dmodeNONE), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(FBookCompiled(), 0);
    WriteBook("1. c4\n");
    VReserveBook(szPath.c_str(), cbDEFAULTBOOK);
    Play("");
    EXPECT_EQ(SzBk(), "\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FRecompileBook(nullptr), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "# 1 book positions\n");
    EXPECT_EQ(SzBookFile(), szPath);
    EXPECT_EQ(SzBk(), " c4\n\n");
}

}  // namespace
