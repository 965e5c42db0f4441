// legal_test.cpp: the legality module's fast tests after a move and its
// check evasions against the attack test (its checks and pins are tested
// against the legal generator in perft_test.cpp).
#include "position/legal.h"
#include "tests/position/position_fixture.h"

// The fast tests after a move agree with the attack test in every position
// of the perft trees below some legal positions, and so does the check
// evasion filter.
namespace {

void VCompareMoveChecks(CON* pcon, STE* pste, int plyDepth, int* pcMoves) {
    VGenMoves(pcon, pste, 0);
    const int co = pste->co;
    const BB bbEvasions = pste->fInCheck ? BbEvasions(pcon, co) : ~BB{0};
    const int isqKing = IsqKing(pcon, co);
    for (CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        const bool fMayEvade = FMayEvade(pcm, bbEvasions, isqKing);
        VMakeMove(pcon, pste, pcm);
        const bool fIllegal = FAttacked(pcon, IsqKing(pcon, co), co ^ 1) != 0;
        // A move passed over in check is one that leaves the king attacked;
        // the others are tested after they are made.
        ASSERT_TRUE(fMayEvade || fIllegal);
        if (fMayEvade) {
            ASSERT_EQ(FLeavesKingAttacked(pcon, pcm, co), fIllegal);
        }
        if (!fIllegal) {
            const bool fCheck = FAttacked(pcon, IsqKing(pcon, co ^ 1), co) != 0;
            ASSERT_EQ(FGivesCheck(pcon, pcm, co, true), fCheck);
            ++*pcMoves;
            if (plyDepth > 1) {
                (pste + 1)->fInCheck = fCheck;
                VCompareMoveChecks(pcon, pste + 1, plyDepth - 1, pcMoves);
            }
        }
        VUnmakeMove(pcon, pste, pcm);
    }
}

}  // namespace

TEST_F(PositionTest, FastMoveChecksAgreeWithTheAttackTest) {
    const char* rgszFen[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",         // en passant takes the checking pawn
        "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1",         // double check
        "r3k2r/8/8/1B6/8/8/8/R3K2R b KQkq - 0 1",    // check along a diagonal
        "4r2k/8/8/8/1b6/8/3N4/4K3 w - - 0 1",        // a pinned knight could block the check
        "7k/8/8/8/1b6/5n2/3N4/4K3 w - - 0 1",        // a pinned knight could take the checker
    };
    for (const char* szFen : rgszFen) {
        SetUpFen(szFen);
        ASSERT_TRUE(FLegalPosition(pcon, Root()));
        int cMoves = 0;
        VCompareMoveChecks(pcon, Root(), 3, &cMoves);
        EXPECT_GT(cMoves, 100) << szFen;
    }
}

// A set-up position may leave the side not to move in check: it is not
// legal, so the fast check test is not asked there (the search's root), but
// its legal moves lead to legal positions, below which it holds again.
TEST_F(PositionTest, LegalMovesOfAnIllegalRootLeadToLegalPositions) {
    const char* rgszFen[] = {
        "R3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/1b6/8/3P4/4K2r b - - 0 1",
        "4k3/8/3N4/8/8/8/8/4K3 w - - 0 1",
    };
    for (const char* szFen : rgszFen) {
        SetUpFen(szFen);
        STE* pste = Root();
        ASSERT_FALSE(FLegalPosition(pcon, pste)) << szFen;
        const int co = pste->co;
        VGenLegalMoves(pcon, pste);
        ASSERT_GT(CcmOfSte(pste), 0) << szFen;
        for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
            VMakeMove(pcon, pste, pcm);
            EXPECT_TRUE(FLegalPosition(pcon, pste + 1)) << szFen;
            EXPECT_EQ(FGivesCheck(pcon, pcm, co, false), FAttacked(pcon, IsqKing(pcon, co ^ 1), co) != 0)
                << szFen;
            VUnmakeMove(pcon, pste, pcm);
        }
    }
}
