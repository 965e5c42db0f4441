// makemove_test.cpp: make and unmake restore everything; keys, rights and
// material follow the moves.
#include <unistd.h>

#include <cstring>

#include "tests/position/position_fixture.h"

namespace {

// Every view of the board: cells, lists, square sets, piece-square sums.
struct SNAPSHOT {
    std::array<std::array<PI, cpiMAX>, 2> rgpi;
    std::array<std::int32_t, 2> rgcpi;
    std::array<SQ, csqBOARD> rgsq;
    std::array<BB, 2> rgbbPieces;
    std::array<BB, 2> rgbbPawns;
    std::array<PSQ, 2> rgpsq;
};

SNAPSHOT SnapshotOf(const CON* pcon) {
    return {pcon->rgpi, pcon->rgcpi, pcon->rgsq, pcon->rgbbPieces, pcon->rgbbPawns, pcon->rgpsq};
}

bool FSame(const SNAPSHOT& a, const SNAPSHOT& b) {
    return std::memcmp(&a.rgpi, &b.rgpi, sizeof a.rgpi) == 0 && a.rgcpi == b.rgcpi &&
           std::memcmp(&a.rgsq, &b.rgsq, sizeof a.rgsq) == 0 && a.rgbbPieces == b.rgbbPieces &&
           a.rgbbPawns == b.rgbbPawns && a.rgpsq == b.rgpsq;
}

}  // namespace

// Every move of positions with castling, en passant, promotions and
// promotion captures, made and unmade at two levels: every view comes back.
TEST_F(PositionTest, MakeUnmakeRestoresBoardAndLists) {
    const char* rgszFen[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "n1n1k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
    };
    for (const char* szFen : rgszFen) {
        SetUpFen(szFen);
        STE* pste = Root();
        const SNAPSHOT snap = SnapshotOf(pcon);
        VGenMoves(pcon, pste, 0);
        for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
            VMakeMove(pcon, pste, pcm);
            EXPECT_TRUE(FPositionOk(pcon, pste + 1)) << szFen << " move " << pcm - pste->pcmFirst;
            const SNAPSHOT snapChild = SnapshotOf(pcon);
            (pste + 1)->fInCheck = 0;
            VGenMoves(pcon, pste + 1, 0);
            for (const CM* pcm2 = (pste + 1)->pcmFirst; pcm2 < (pste + 2)->pcmFirst; pcm2++) {
                VMakeMove(pcon, pste + 1, pcm2);
                VUnmakeMove(pcon, pste + 1, pcm2);
            }
            EXPECT_TRUE(FSame(snapChild, SnapshotOf(pcon))) << szFen;
            VUnmakeMove(pcon, pste, pcm);
            EXPECT_TRUE(FSame(snap, SnapshotOf(pcon))) << szFen << " move " << pcm - pste->pcmFirst;
        }
    }
}

TEST_F(PositionTest, DoubleStepSetsEpSquareButFullKeyIgnoresIt) {
    SetUpFen(szSTARTFEN);
    ASSERT_EQ(FAdvance(pcon, "e2e4"), 1);
    EXPECT_EQ(Root()->isqEp, 0x24);  // e3
    EXPECT_EQ(pcon->game.arghashkFull[1], Root()->hashk ^ rghashkCf[15]);
    // With a black pawn on d4 the capture is possible and the file key is in.
    SetUpFen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    ASSERT_EQ(FAdvance(pcon, "e2e4"), 1);
    EXPECT_EQ(pcon->game.arghashkFull[1], Root()->hashk ^ rghashkCf[0] ^ rghashkEp[4]);
    // The same capture by a pawn pinned to its king is no move: no file key,
    // though the square is kept.
    SetUpFen("8/8/3k4/8/3p4/8/2P5/3RK3 w - - 0 1");
    ASSERT_EQ(FAdvance(pcon, "c2c4"), 1);
    EXPECT_EQ(Root()->isqEp, 0x22);  // c3
    EXPECT_EQ(pcon->game.arghashkFull[1], Root()->hashk ^ rghashkCf[0]);
}

TEST_F(PositionTest, CastlingRightsMasks) {
    struct {
        const char* szMove;
        int cf;
    } rgcase[] = {{"e1e2", cfE8G8 | cfE8C8}, {"a1a2", cfE1G1 | cfE8G8 | cfE8C8},
                  {"h1h8", cfE1C1 | cfE8C8}};
    for (const auto& c : rgcase) {
        SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        ASSERT_EQ(FAdvance(pcon, c.szMove), 1) << c.szMove;
        EXPECT_EQ(Root()->cf, c.cf) << c.szMove;
    }
}

TEST_F(PositionTest, PromotionKeepsSlotAndPawnKey) {
    SetUpFen("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_EQ(FAdvance(pcon, "a7b8q"), 1);
    EXPECT_EQ(SzPieceList(coWHITE), "Ke1 Qb8");
    EXPECT_EQ(Root()->hashkPawn, 0u);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
    EXPECT_EQ(Root()->valMatThem, 950);
    EXPECT_EQ(Root()->valPawnThem, 0);
    EXPECT_EQ(Root()->valMatUs, 0);
}

TEST_F(PositionTest, GameMoveSqueezesCapturedEntry) {
    SetUpFen(szSTARTFEN);
    for (const char* sz : {"e2e4", "d7d5", "e4d5"})
        ASSERT_EQ(FAdvance(pcon, sz), 1) << sz;
    EXPECT_EQ(SzPieceList(coBLACK),
              "Ke8 Nb8 Bc8 Qd8 Ra8 Bf8 Ng8 Rh8 Pa7 Pb7 Pc7 Pe7 Pf7 Pg7 Ph7");
    EXPECT_EQ(pcon->rgcpi[coBLACK], 15);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

// The null move hands the move over and changes nothing on the board: the
// next entry is the same position with the other side to move, without its
// en-passant square, one half-move further from the last capture.
TEST_F(PositionTest, NullMoveHandsTheMoveOver) {
    SetUpFen("4k3/8/8/3pP3/8/8/8/4K2R w K d6 7 40");
    STE* pste = Root();
    const SNAPSHOT snap = SnapshotOf(pcon);
    VMakeNullMoveInline(pcon, pste);
    const STE* psteNext = pste + 1;
    EXPECT_TRUE(FPositionOk(pcon, psteNext));
    EXPECT_EQ(psteNext->co, coBLACK);
    EXPECT_EQ(psteNext->hashk, pste->hashk ^ hashkSIDE);
    EXPECT_EQ(psteNext->hashkPawn, pste->hashkPawn);
    EXPECT_EQ(psteNext->isqEp, isqNIL);
    EXPECT_EQ(psteNext->cf, cfE1G1);
    EXPECT_EQ(psteNext->plyFifty, 8);
    EXPECT_EQ(psteNext->fNull, 1);
    EXPECT_EQ(psteNext->fInCheck, 0);
    EXPECT_EQ(psteNext->pcmFirst, pste->pcmFirst);
    VUnmakeNullMoveInline(pcon, pste);
    EXPECT_TRUE(FSame(snap, SnapshotOf(pcon)));
}

// A castling move whose king target is not one of the four castling targets
// is a fault, reported as one, not a move of the h8 rook.
using PositionDeathTest = PositionTest;

TEST_F(PositionDeathTest, CastlingToAnUnknownTargetAsserts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const CM cm{isqE1, isqE1 + dsqRANK, 0, cmfCASTLE};
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to standard output
            VMakeMove(pcon, Root(), &cm);
        },
        testing::ExitedWithCode(1), "Assert Failed: makemove\\+[0-9]+\n");
}
