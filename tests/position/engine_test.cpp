// engine_test.cpp: SAN, game moves, draws by rule, mate and stalemate lines,
// and taking moves back.
#include "engine_thread/ethread.h"
#include "tests/position/position_fixture.h"

// When two like pieces can reach the square, the file letter is tried first (Nbd2), then the rank
// when the rival shares the file (R1a3), then both. The queen on a1 shares its file with a3 and
// its rank with c1, so only Qa1b2 is unique.
TEST_F(PositionTest, SanExamples) {
    struct {
        const char* szFen;
        const char* szMove;
        const char* szSan;
    } rgcase[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"5n2/4P3/8/8/8/8/8/K6k w - - 0 1", "e7f8q", "exf8=Q"},
        {"3k1n2/4P3/3K4/8/8/8/8/8 w - - 0 1", "e7f8q", "exf8=Q#"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        {"7k/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8", "Rh8+"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", "e4"},
        // A rival that would expose its king is no rival.
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "b1d2", "Nd2"},
        {"4k3/8/8/8/8/5N2/8/1N1K4 w - - 0 1", "b1d2", "Nbd2"},
    };
    for (const auto& c : rgcase) {
        SetUpFen(c.szFen);
        EXPECT_EQ(SzSan(c.szMove), c.szSan) << c.szFen;
        // Working out the text, check or mate mark included, must leave the position consistent.
        EXPECT_TRUE(FPositionOk(pcon, Root())) << c.szFen;
    }
}

TEST_F(PositionTest, AdvanceAcceptsExactCoordinateTextOnly) {
    SetUpFen(szSTARTFEN);
    // In turn: an illegal move, upper case, a trailing space, SAN, empty text, and a promotion
    // letter on a move that does not promote.
    for (const char* sz : {"e2e5", "E2E4", "e2e4 ", "e4", "", "e2e4q"})
        EXPECT_EQ(FAdvance(pcon, sz), 0) << sz;
    EXPECT_EQ(pcon->game.ccm, 0);
    ASSERT_EQ(FAdvance(pcon, "e2e4"), 1);
    EXPECT_EQ(pcon->game.ccm, 1);
    // Entry 0 belongs to the start position, so entry n holds the key after move n.
    EXPECT_EQ(pcon->game.arghashk[1], Root()->hashk);
    EXPECT_EQ(Root()->co, coBLACK);
    // The promotion letter is required and must be lower case; leaving it out does not default to
    // a queen.
    SetUpFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(FAdvance(pcon, "a7a8Q"), 0);
    EXPECT_EQ(FAdvance(pcon, "a7a8"), 0);
    EXPECT_EQ(FAdvance(pcon, "a7a8q"), 1);
}

TEST_F(PositionTest, AdvanceRefusesBeyondTheRecord) {
    SetUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    // Four moves bring the start position back, so the cycle can fill a record of whatever length.
    const char* rgsz[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
    for (int i = 0; i < ccmGAME; i++)
        ASSERT_EQ(FAdvance(pcon, rgsz[i % 4]), 1) << i;
    EXPECT_EQ(pcon->game.ccm, ccmGAME);
    // This move is legal here only while ccmGAME is a multiple of four. With another value the
    // refusal could come from legality and would no longer prove the limit.
    EXPECT_EQ(FAdvance(pcon, "a1a2"), 0);
    EXPECT_EQ(pcon->game.ccm, ccmGAME);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

namespace {

// An empty result means that no draw was reported. Captures of standard output cannot nest, so do
// not call this while one is open.
std::string SzDrawCheck(CON* pcon) {
    testing::internal::CaptureStdout();
    VDrawCheck(pcon);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// The fifty-move counter is in half-moves: 99 is silent, 100 draws. Bare kings at 120 show that
// the material verdict comes first. Bishops on f8 and c1 stand on the same colour and draw; c8 and
// c1 differ and do not.
TEST_F(PositionTest, DrawsByRule) {
    struct {
        const char* szFen;
        const char* szOut;
    } rgcase[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 120 80", "1/2-1/2 {Insufficient material}\n"},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "1/2-1/2 {Insufficient material}\n"},
        {"4kb2/8/8/8/8/8/8/4K3 w - - 0 1", "1/2-1/2 {Insufficient material}\n"},
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", "1/2-1/2 {Insufficient material}\n"},
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", ""},
        {"4kn2/8/8/8/8/8/8/4KN2 w - - 0 1", ""},
        {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 99 80", ""},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 100 80", "1/2-1/2 {Draw by 50-move rule}\n"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 100 80", "1/2-1/2 {Draw by 50-move rule}\n"},
    };
    for (const auto& c : rgcase) {
        SetUpFen(c.szFen);
        EXPECT_EQ(SzDrawCheck(pcon), c.szOut) << c.szFen;
    }
}

// The position as set up counts as the first occurrence. Those after moves 5, 6 and 7 are only
// second occurrences, so they stay silent.
TEST_F(PositionTest, RepetitionCountsThirdOccurrenceOnly) {
    SetUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(SzDrawCheck(pcon), "");  // no move played yet
    const char* rgsz[] = {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1", "d8e8"};
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(FAdvance(pcon, rgsz[i]), 1);
        // The start position recurs after four moves (second time) and after
        // eight (third time).
        EXPECT_EQ(SzDrawCheck(pcon), i == 7 ? "1/2-1/2 {Draw by repetition}\n" : "") << i;
    }
}

TEST_F(PositionTest, RepetitionNeedsSameCastlingRights) {
    // The rook leaves and comes back: same pieces, but the right is gone.
    SetUpFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    // Without the right, the starting placement occurs only after moves 4 and 8. Counting the
    // set-up as equal would make three and report a draw.
    for (const char* sz : {"h1h2", "e8d8", "h2h1", "d8e8", "h1h2", "e8d8", "h2h1", "d8e8"})
        ASSERT_EQ(FAdvance(pcon, sz), 1);
    EXPECT_EQ(SzDrawCheck(pcon), "");
}

TEST_F(PositionTest, MateAndStalemateLines) {
    testing::internal::CaptureStdout();
    // The colour passed is the side giving mate, not the side mated.
    VMates(coWHITE);
    VMates(coBLACK);
    VStalemate(coWHITE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1-0 {White mates}\n0-1 {Black mates}\n1/2-1/2 {Stalemate}\n");
}

TEST_F(PositionTest, UndoReplaysAllButTheLastMove) {
    // Black moves first here, so an undo that assumed White starts would show up in the side to
    // move.
    SetUpFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    ASSERT_EQ(FAdvance(pcon, "e8d8"), 1);
    const HASHK hashkAfterOne = Root()->hashk;
    ASSERT_EQ(FAdvance(pcon, "e2e4"), 1);
    VUndoMove(pcon);
    EXPECT_EQ(pcon->game.ccm, 1);
    EXPECT_EQ(Root()->co, coWHITE);
    EXPECT_EQ(Root()->hashk, hashkAfterOne);
    EXPECT_EQ(pcon->game.arghashk[1], hashkAfterOne);
    // The stored text stays that of the original set-up, even with one move still on the record.
    EXPECT_STREQ(pcon->game.szFen, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    VUndoMove(pcon);
    VUndoMove(pcon);  // nothing left: no change
    EXPECT_EQ(pcon->game.ccm, 0);
    EXPECT_EQ(Root()->co, coBLACK);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

TEST_F(PositionTest, UndoneMoveReplaysToTheSameKeys) {
    SetUpFen(szSTARTFEN);
    ASSERT_EQ(FAdvance(pcon, "g1f3"), 1);
    // Both keys are copied before the undo, because the replayed move fills entry 1 again.
    const HASHK hashk = pcon->game.arghashk[1];
    const HASHK hashkFull = pcon->game.arghashkFull[1];
    VUndoMove(pcon);
    EXPECT_EQ(pcon->game.ccm, 0);
    EXPECT_EQ(Root()->hashk, pcon->game.arghashk[0]);
    ASSERT_EQ(FAdvance(pcon, "g1f3"), 1);
    EXPECT_EQ(pcon->game.arghashk[1], hashk);
    EXPECT_EQ(pcon->game.arghashkFull[1], hashkFull);
}
