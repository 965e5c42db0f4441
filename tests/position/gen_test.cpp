// gen_test.cpp: move generation order, keys, captures-only mode, castling,
// and the legality filter.
#include "tests/position/position_fixture.h"

TEST_F(PositionTest, StartPositionMovesInGenerationOrder) {
    SetUpFen(szSTARTFEN);
    EXPECT_EQ(SzLegal(),
              "b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1a3 b1c3 a2a3 a2a4 g1f3 g1h3");
}

TEST_F(PositionTest, PromotionsWithAndWithoutCapture) {
    SetUpFen("n1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    VGenMoves(pcon, Root(), 0);
    std::string sz = SzList(Root());
    EXPECT_EQ(sz.substr(sz.find("b7")),
              "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n b7b8q b7b8r b7b8b b7b8n");
    // Ordering keys: captures by victim value, then the quiet queen promotion.
    const CM* pcm = Root()->pcmFirst;
    while (pcm->isqFrom != 0x61)
        pcm++;
    EXPECT_EQ(pcm[0].iOrder, 0x20000 + 320);
    EXPECT_EQ(pcm[0].cmf, cmfCAPTURE | pcQUEEN);
    EXPECT_EQ(pcm[8].iOrder, 0x10000);
    EXPECT_EQ(pcm[8].cmf, static_cast<std::uint32_t>(pcQUEEN));
    EXPECT_EQ(pcm[9].iOrder, 0);
    // Captures only: the promotion captures stay, the quiet promotions go.
    VGenMoves(pcon, Root(), 1);
    EXPECT_EQ(SzList(Root()), "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n");
}

TEST_F(PositionTest, EnPassantKeysAndCapturesOnly) {
    SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    VGenMoves(pcon, Root(), 1);
    EXPECT_EQ(SzList(Root()), "e5d6");
    EXPECT_EQ(Root()->pcmFirst->cmf, cmfCAPTURE | cmfEP);
    EXPECT_EQ(Root()->pcmFirst->iOrder, 0x20064);
}

TEST_F(PositionTest, PieceCaptureKeySubtractsMoverKind) {
    SetUpFen("4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1");
    const CM cm = CmFind("e3d5");
    EXPECT_EQ(cm.iOrder, 0x20000 + 550 - pcKNIGHT);
    EXPECT_EQ(cm.cmf, cmfCAPTURE);
}

TEST_F(PositionTest, CastlingRules) {
    // Both sides free: king side first, then queen side, before the king's steps.
    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(SzLegal().substr(0, 9), "e1g1 e1c1");
    // In check: no castling.
    SetUpFen("r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1");
    VGenMoves(pcon, Root(), 0);
    EXPECT_EQ(SzList(Root()).find("e1g1"), std::string::npos);
    EXPECT_EQ(SzList(Root()).find("e1c1"), std::string::npos);
    // f1 attacked: no king side; d1 free so queen side stays.
    SetUpFen("4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1");
    EXPECT_EQ(SzLegal().find("e1g1"), std::string::npos);
    EXPECT_NE(SzLegal().find("e1c1"), std::string::npos);
    // The queen side needs b1 empty although the king does not pass it.
    SetUpFen("4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1");
    EXPECT_EQ(SzLegal().find("e1c1"), std::string::npos);
    // Into an attacked g1: generated, then removed by the legality filter.
    SetUpFen("4k1r1/8/8/8/8/8/8/4K2R w K - 0 1");
    VGenMoves(pcon, Root(), 0);
    EXPECT_EQ(SzList(Root()).substr(0, 4), "e1g1");
    EXPECT_EQ(SzLegal().find("e1g1"), std::string::npos);
}

TEST_F(PositionTest, LegalFilterRefillsFromTheEnd) {
    // The rook on e2 is pinned: its rank moves go, each slot refilled by the
    // then last move of the list.
    SetUpFen("4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1");
    VGenMoves(pcon, Root(), 0);
    EXPECT_EQ(SzList(Root()),
              "e1d1 e1f1 e1d2 e1f2 e2d2 e2c2 e2b2 e2a2 e2f2 e2g2 e2h2 e2e3 e2e4 e2e5 e2e6 e2e7 e2e8");
    EXPECT_EQ(SzLegal(), "e1d1 e1f1 e1d2 e1f2 e2e8 e2e7 e2e6 e2e5 e2e4 e2e3");
}
