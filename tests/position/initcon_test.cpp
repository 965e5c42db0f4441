// initcon_test.cpp: setup from FEN: piece lists, keys, rights, rejections.
#include "tests/position/position_fixture.h"

TEST_F(PositionTest, StartPositionListsKeysAndMaterial) {
    SetUpFen(szSTARTFEN);
    EXPECT_EQ(SzPieceList(coWHITE),
              "Ke1 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Ra1 Nb1 Bc1 Qd1 Pa2 Bf1 Ng1 Rh1");
    EXPECT_EQ(SzPieceList(coBLACK),
              "Ke8 Nb8 Bc8 Qd8 Ra8 Bf8 Ng8 Rh8 Pa7 Pb7 Pc7 Pd7 Pe7 Pf7 Pg7 Ph7");
    EXPECT_EQ(Root()->hashk, 0x14A0833EE269ULL);
    EXPECT_EQ(Root()->hashkPawn, 0x1CE963FBCF10ULL);
    EXPECT_EQ(pcon->game.arghashkFull[0], 0x1C99E07B902BULL);
    EXPECT_EQ(Root()->cf, cfE1G1 | cfE1C1 | cfE8G8 | cfE8C8);
    EXPECT_EQ(Root()->isqEp, isqNIL);
    EXPECT_EQ(Root()->valMatUs, 3330);
    EXPECT_EQ(Root()->valMatThem, 3330);
    EXPECT_EQ(Root()->valPawnUs, 800);
    EXPECT_EQ(Root()->valPawnThem, 800);
    EXPECT_EQ(pcon->game.ccm, 0);
    EXPECT_EQ(pcon->game.nMoveStart, 1);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

TEST_F(PositionTest, SideOfEveryStackEntry) {
    SetUpFen(szSTARTFEN);
    for (int n : {0, 1, 2, 255})
        EXPECT_EQ(pcon->rgste[n].co, n & 1);
    SetUpFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    for (int n : {0, 1, 2, 255})
        EXPECT_EQ(pcon->rgste[n].co, 1 - (n & 1));
    EXPECT_EQ(pcon->game.coStart, coBLACK);
}

TEST_F(PositionTest, FirstKeyDrawn) { EXPECT_EQ(rghashkPc[pcPAWN][coWHITE][0], 0x62FA4118029ULL); }

struct FENCASE {
    const char* szFen;
    int cf;     // expected rights, or -1 when the text is refused
    int isqEp;  // expected en-passant square
};

const FENCASE rgfencase[] = {
    // Accepted, with rights trimmed to the board and the en-passant square checked.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, isqNIL},
    {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", cfE1C1 | cfE8G8 | cfE8C8, isqNIL},
    {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", cfE8G8 | cfE8C8, isqNIL},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KKqq - 0 1", cfE1G1 | cfE8C8, isqNIL},
    {"4k3/8/8/8/8/8/8/4K3 w  - 0 1", 0, isqNIL},                    // empty rights field
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, IsqFileRank(3, 5)},    // a pawn made it
    {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 0, IsqFileRank(3, 2)},    // the same for White's pawn
    {"4k3/8/8/8/3pP3/8/8/4K3 b - d3 0 1", 0, isqNIL},               // a pawn of the side to move
    {"4k3/8/8/8/8/8/8/4K3 b - h8 0 1", 0, isqNIL},                  // beyond it is off the board
    {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", 0, isqNIL},                // no pawn in front
    {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", 0, isqNIL},               // wrong rank for side
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1   ", 0, isqNIL},                // trailing spaces
    {"4k3/8/8/8/8/8/8/4K3 w - -  1", 0, isqNIL},                    // no half-move digits
    {"4k3/8/8/4K3 w - - 0 1", 0, isqNIL},                           // missing ranks are empty
    {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", 0, isqNIL},                  // an empty ninth rank
    // Refused.
    {"4k3/8/8/8/8/8/8/4K3 w - -", -1, 0},                           // stops after ep
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", -1, 0},                       // move number 0
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 x", -1, 0},                     // trailing text
    {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", -1, 0},                       // bad side
    {"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", -1, 0},                      // bad rights letter
    {"4k3/8/8/8/8/8/8/4K3 w -K - 0 1", -1, 0},                      // '-' then a letter
    {"4k3/8/8/8/8/8/8/4K3 w - d9 0 1", -1, 0},                      // bad ep square
    {"4k3/8/8/8/8/8/8/4K3 w - - 0x 1", -1, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1x", -1, 0},
    {"4k3/8/8/8/8/8/8/4K3", -1, 0},                                 // placement only
    {"4k3/8/8/8/8/8/8/4K3 w", -1, 0},
    {"4k3/8/8/8/8/8/8/4K3 w -", -1, 0},
    {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", -1, 0},                      // two white kings
    {"8/8/8/8/8/8/8/4K3 w - - 0 1", -1, 0},                         // no black king
    {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", -1, 0},                      // pawn on rank 8
    {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", -1, 0},                      // pawn on rank 1
    {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", -1, 0},                     // nine ranks
    {"4k3/8/8/8/8/8/8/4K4N w - - 0 1", -1, 0},                      // beyond file h
    {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", -1, 0},                       // digit 9
    {"4k3/0/8/8/8/8/8/4K3 w - - 0 1", -1, 0},                       // digit 0
    {"NNNNkNNN/NNNNNNNN/N7/8/8/8/8/4K3 w - - 0 1", -1, 0},          // a seventeenth white piece
    {"", -1, 0},
};

TEST_F(PositionTest, FenAcceptanceTable) {
    for (const FENCASE& fencase : rgfencase) {
        const int f = FInitCon(pcon, fencase.szFen);
        if (fencase.cf < 0) {
            EXPECT_EQ(f, 0) << "accepted: \"" << fencase.szFen << '"';
            continue;
        }
        ASSERT_EQ(f, 1) << "refused: \"" << fencase.szFen << '"';
        EXPECT_EQ(Root()->cf, fencase.cf) << fencase.szFen;
        EXPECT_EQ(Root()->isqEp, fencase.isqEp) << fencase.szFen;
        EXPECT_TRUE(FPositionOk(pcon, Root())) << fencase.szFen;
    }
}

TEST_F(PositionTest, SeventeenPiecesOfOneColourRefused) {
    EXPECT_EQ(FInitCon(pcon, "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"), 1);
    EXPECT_EQ(FInitCon(pcon, "4k3/8/8/8/7P/8/PPPPPPPP/RNBQKBNR w - - 0 1"), 0);
}

TEST_F(PositionTest, OverlongTextRefusedWithoutOverflow) {
    std::string sz = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    sz.append(300, ' ');  // valid but for its length
    EXPECT_EQ(FInitCon(pcon, sz.c_str()), 0);
}

TEST_F(PositionTest, KingTakesSlotZero) {
    SetUpFen("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(SzPieceList(coBLACK), "Ke8 Ra8");
    EXPECT_EQ(SzPieceList(coWHITE), "Ke1 Ra1");
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

TEST_F(PositionTest, InCheckAtSetup) {
    SetUpFen("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
    EXPECT_EQ(Root()->fInCheck, 1);
    SetUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Root()->fInCheck, 0);
}
