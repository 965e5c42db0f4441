// eval_test.cpp: the static evaluation and the pawn-structure term.
#include <algorithm>
#include <random>

#include "tests/search/engine_fixture.h"

using EvalTest = EngineTest;

TEST_F(EvalTest, StartPositionAndFirstMove) {
    EXPECT_EQ(ValEvalFen(szSTARTFEN), 0);
    EXPECT_EQ(ValEvalFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
    EXPECT_EQ(ValEvalFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), -25);
}

TEST_F(EvalTest, LazyExitAtExactlyThreeHundred) {
    // A knight up: the lazy value is 320.
    SetUpFen("4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
    const VAL valFull = ValEvalFen("4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
    // The full value lies apart from every bound below, so that each case
    // shows whether the lazy exit was taken.
    for (VAL valBound : {19, 20, 21, 619, 620, 621})
        ASSERT_NE(valFull, valBound);
    struct {
        VAL valAlpha, valBeta, val;
    } rgcase[] = {
        {-40000, 20, 20},     // L - 300 == beta
        {-40000, 19, 19},
        {-40000, 21, valFull},
        {620, 40000, 620},    // L + 300 == alpha
        {621, 40000, 621},
        {619, 40000, valFull},
    };
    for (const auto& c : rgcase) {
        Root()->valAlpha = c.valAlpha;
        Root()->valBeta = c.valBeta;
        EXPECT_EQ(ValEval(pcon, Root()), c.val) << c.valAlpha << ' ' << c.valBeta;
    }
}

TEST_F(EvalTest, PhaseFollowsTheMaterialOfTheSideNotToMove) {
    // Black holds two rooks and a knight (1420): with white to move that is an
    // endgame for both kings; with black to move white's 1500 makes it a
    // middlegame.
    EXPECT_EQ(ValEvalFen("rn2k2r/8/8/8/8/8/8/R2Q2K1 w - - 0 1"), 81);
    EXPECT_EQ(ValEvalFen("rn2k2r/8/8/8/8/8/8/R2Q2K1 b - - 0 1"), -101);
}

TEST_F(EvalTest, RookShutInByUncastledKing) {
    // Middlegame (black keeps a queen and two rooks).
    const char* szBlack = "r2qk2r/8/8/8/8/8/8/";
    auto val = [&](const char* szRank1) {
        return ValEvalFen((std::string(szBlack) + szRank1 + " w - - 0 1").c_str());
    };
    EXPECT_EQ(val("1R4KR") - val("RR4K1"), -30);   // g1 with a rook on h1
    EXPECT_EQ(val("5KRR") - val("RR3K2"), -60);    // f1 with rooks on g1 and h1
    EXPECT_EQ(val("1RK4R") - val("2K2R1R"), -30);  // c1 with a rook on b1
    // A king on e1 or d1 scans neither way: its rooks on the first rank
    // score as on the second, but for the rook table (0 on a1, b1, c1, f1,
    // g1 and h1; -2 on a2 and h2, 0 on b2 to g2).
    auto valRanks2And1 = [&](const char* szRanks) {
        return ValEvalFen((std::string("r2qk2r/8/8/8/8/8/") + szRanks + " w - - 0 1").c_str());
    };
    EXPECT_EQ(val("R3K2R") - valRanks2And1("R6R/4K3"), 4);
    EXPECT_EQ(val("4KRR1") - valRanks2And1("5RR1/4K3"), 0);
    EXPECT_EQ(val("1RR1K3") - valRanks2And1("1RR5/4K3"), 0);
    EXPECT_EQ(val("R2K3R") - valRanks2And1("R6R/3K4"), 4);
    EXPECT_EQ(val("3K1RR1") - valRanks2And1("5RR1/3K4"), 0);
    // Endgame: no penalty (black has a rook only).
    const VAL valEnd = ValEvalFen("4k2r/8/8/8/8/8/8/1R4KR w - - 0 1") -
                       ValEvalFen("4k2r/8/8/8/8/8/8/RR4K1 w - - 0 1");
    EXPECT_EQ(valEnd, 0);
    // A black rook beside a white king costs white nothing.
    EXPECT_EQ(ValEvalFen("r2qk3/8/8/8/8/8/8/RR4Kr w - - 0 1") -
                  ValEvalFen("r2qk3/8/8/8/8/8/8/RR4K1 w - - 0 1"),
              -550 + 0);
}

TEST_F(EvalTest, MinorPieceBlockingCentrePawn) {
    // Knights and bishops on d3 and e3 have equal table values.
    EXPECT_EQ(ValEvalFen("4k3/8/8/8/8/3N4/3P4/4K3 w - - 0 1") -
                  ValEvalFen("4k3/8/8/8/8/4N3/3P4/4K3 w - - 0 1"),
              -30);
    EXPECT_EQ(ValEvalFen("4k3/8/8/8/8/4B3/4P3/4K3 w - - 0 1") -
                  ValEvalFen("4k3/8/8/8/8/3B4/4P3/4K3 w - - 0 1"),
              -30);
    // A black pawn in front, or a queen on d3, costs nothing (the queen's
    // table holds 1 on both d3 and e3).
    EXPECT_EQ(ValEvalFen("4k3/8/8/8/8/3N4/3p4/4K3 w - - 0 1") -
                  ValEvalFen("4k3/8/8/8/8/4N3/3p4/4K3 w - - 0 1"),
              0);
    EXPECT_EQ(ValEvalFen("4k3/8/8/8/8/3Q4/3P4/4K3 w - - 0 1") -
                  ValEvalFen("4k3/8/8/8/8/4Q3/3P4/4K3 w - - 0 1"),
              0);
    // Black's counterpart: a knight on d6 before a pawn on d7.
    EXPECT_EQ(ValEvalFen("4k3/3p4/3n4/8/8/8/8/4K3 w - - 0 1") -
                  ValEvalFen("4k3/3p4/4n3/8/8/8/8/4K3 w - - 0 1"),
              30);
}

TEST_F(EvalTest, KingShelterSelectsThePawnTable) {
    const char* szBlack = "r2qk2r/8/8/8/8/8/";
    auto val = [&](const char* szRanks) {
        return ValEvalFen((std::string(szBlack) + szRanks + " w - - 0 1").c_str());
    };
    // Pawns f2 g2 h2: 12 + 35 + 35 with the king on g1, 4 + 3 + 2 with it on e1;
    // the kings' own values differ by 10 - (-8).
    EXPECT_EQ(val("5PPP/6K1") - val("5PPP/4K3"), (82 - 9) + 18);
    // Pawns a2 b2: a king on b1 shelters them (35 + 35), one on c2 does not
    // (2 + 3) although c1 would; the kings' values are 3 and -12.
    EXPECT_EQ(val("PP6/1K6") - val("PPK5/8"), (70 - 5) + 15);
}

TEST_F(EvalTest, BareKingStillScoresItsSquare) {
    // King endgame values: e4 10 against a8 0 for black's mirrored table.
    EXPECT_EQ(ValEvalFen("k7/8/8/8/4K3/8/8/8 w - - 0 1"), 10);
}

struct PAWNCASE {
    const char* szFen;
    VAL val;  // white's view
};

TEST_F(EvalTest, PawnStructure) {
    const PAWNCASE rgcase[] = {
        {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -24},             // isolated and doubled
        {"4k3/8/8/8/8/P7/PP6/4K3 w - - 0 1", -16},            // doubled only
        {"4k3/8/8/8/7P/5P2/8/4K3 w - - 0 1", -14},            // two isolated
        {"4k3/8/8/P7/P7/P7/1P6/4K3 w - - 0 1", -24},          // tripled, not isolated
        {"4k3/8/8/8/8/1p6/P7/4K3 w - - 0 1", -7 + 7},         // black b-pawn doesn't help
        {"4k3/p7/p7/8/8/8/8/4K3 b - - 0 1", 24},              // black's pawns, white's view
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const PAWNCASE& c : rgcase) {
        SetUpFen(c.szFen);
        EXPECT_EQ(ValPawns(pcon), c.val) << c.szFen;
    }
}

namespace {

// The pawn-structure term rebuilt pawn by pawn from the piece lists: each
// colour's pawns counted by file, and every pawn charged by its file's marks.
VAL ValPawnsByFile(const CON* pcon) {
    VAL rgval[2] = {0, 0};
    for (int co = coWHITE; co <= coBLACK; co++) {
        int rgcpawn[cfileBOARD + 2] = {};  // files a-h at 1-8, empty borders
        for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
            const PI& pi = pcon->rgpi[co][ipi];
            if (!pi.fCaptured && pi.pc == pcPAWN)
                rgcpawn[FileIsq(pi.isq) + 1]++;
        }
        for (int file = 1; file <= cfileBOARD; file++) {
            const bool fIsolated = rgcpawn[file - 1] == 0 && rgcpawn[file + 1] == 0;
            const bool fDoubled = rgcpawn[file] >= 2;
            const VAL valPawn = fIsolated && fDoubled ? -12 : fIsolated ? -7 : fDoubled ? -8 : 0;
            rgval[co] += rgcpawn[file] * valPawn;
        }
    }
    return rgval[coWHITE] - rgval[coBLACK];
}

// A position with the kings on e1 and e8 and pawns on random squares of
// ranks 2 to 7: up to 15 a side, any number on one file.
std::string SzRandomPawns(std::mt19937& rng) {
    char rgch[64];
    std::fill(std::begin(rgch), std::end(rgch), '.');
    rgch[IbitIsq(isqE1)] = 'K';
    rgch[IbitIsq(isqE8)] = 'k';
    for (const char chPawn : {'P', 'p'}) {
        const int cpawn = static_cast<int>(rng() % 16);
        for (int ipawn = 0; ipawn < cpawn; ipawn++) {
            const int ibit = 8 + static_cast<int>(rng() % 48);
            if (rgch[ibit] == '.')
                rgch[ibit] = chPawn;
        }
    }
    std::string szFen;
    for (int rank = rank8; rank >= rank1; rank--) {
        int cEmpty = 0;
        for (int file = fileA; file <= fileH; file++) {
            const char ch = rgch[rank * 8 + file];
            if (ch == '.') {
                cEmpty++;
                continue;
            }
            if (cEmpty > 0)
                szFen += static_cast<char>('0' + cEmpty);
            cEmpty = 0;
            szFen += ch;
        }
        if (cEmpty > 0)
            szFen += static_cast<char>('0' + cEmpty);
        szFen += rank == rank1 ? ' ' : '/';
    }
    return szFen + (rng() % 2 == 0 ? "w" : "b") + " - - 0 1";
}

}  // namespace

// The term computed from the pawn sets against the count by file, on random
// pawn placements: lone, doubled, tripled and isolated files of every kind.
TEST_F(EvalTest, PawnStructureOfRandomPlacements) {
    std::mt19937 rng(20240611);
    for (int ipos = 0; ipos < 20000; ipos++) {
        const std::string szFen = SzRandomPawns(rng);
        SetUpFen(szFen.c_str());
        ASSERT_EQ(ValPawns(pcon), ValPawnsByFile(pcon)) << szFen;
    }
}

// The same along random games from positions with captures, en passant and
// promotions (promotion captures included): make and unmake keep the sets.
TEST_F(EvalTest, PawnStructureAlongRandomLines) {
    const char* rgszFen[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n1k3/1P1P4/8/2pP4/8/8/1p4p1/R3K2R w KQ c6 0 1",
        szSTARTFEN,
    };
    constexpr int cplyLINE = 40;
    std::mt19937 rng(7);
    for (const char* szFen : rgszFen) {
        SetUpFen(szFen);
        const VAL valRoot = ValPawns(pcon);
        for (int iline = 0; iline < 50; iline++) {
            CM rgcm[cplyLINE];
            int cply = 0;
            for (STE* pste = Root(); cply < cplyLINE; pste++, cply++) {
                pste->fInCheck = FInCheck(pcon, pste->co);
                VGenLegalMoves(pcon, pste);
                const int ccm = CcmOfSte(pste);
                if (ccm == 0)
                    break;
                rgcm[cply] = pste->pcmFirst[rng() % ccm];
                VMakeMove(pcon, pste, &rgcm[cply]);
                ASSERT_EQ(ValPawns(pcon), ValPawnsByFile(pcon)) << szFen;
            }
            while (cply > 0) {
                cply--;
                VUnmakeMove(pcon, Root() + cply, &rgcm[cply]);
            }
            ASSERT_EQ(ValPawns(pcon), valRoot) << szFen;
        }
    }
}

// The reserved table's comment (its sizing is the main table's, tested with
// the platform's CentryOfBudget).
TEST_F(EvalTest, PawnTableReportsItsSize) {
    struct {
        std::int32_t cbMax;
        const char* szOut;
    } rgcase[] = {
        {1000000, "# 524288 bytes pawn hash memory\n"},
        {1048576, "# 1048576 bytes pawn hash memory\n"},
        {0, "# 16 bytes pawn hash memory\n"},
        {-5, "# 16 bytes pawn hash memory\n"},
    };
    for (const auto& c : rgcase) {
        testing::internal::CaptureStdout();
        ASSERT_EQ(FInitHashp(pcon, c.cbMax), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.szOut);
    }
    // Whatever the table's size, the term is the pawns' own.
    SetUpFen("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
    EXPECT_EQ(ValPawns(pcon), -24);
    SetUpFen("4k3/8/8/8/8/P7/PP6/4K3 w - - 0 1");
    EXPECT_EQ(ValPawns(pcon), -16);
    testing::internal::CaptureStdout();
    FInitHashp(pcon, 1 << 16);
    testing::internal::GetCapturedStdout();
}

// The capture search's stand-pat shortcut, asked before the capture, against
// making the capture and asking the child's material-only exit, along random
// games from positions with captures, en passant and promotions (promotion
// captures included), in windows on either side of the child's exit.
TEST_F(EvalTest, StandPatShortcutAgreesWithTheChildsMaterialExit) {
    const char* rgszFen[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n1k3/1P1P4/8/2pP4/8/8/1p4p1/R3K2R w KQ c6 0 1",
        "r1b1k2r/1P1p1pP1/8/2pP4/8/8/1p1p2p1/R1B1K2R w KQkq c6 0 1",
    };
    constexpr int cplyLINE = 40;
    std::mt19937 rng(11);
    int ccapture = 0;
    int cexit = 0;
    for (const char* szFen : rgszFen) {
        for (int iline = 0; iline < 20; iline++) {
            SetUpFen(szFen);
            for (STE* pste = Root(); pste < Root() + cplyLINE; pste++) {
                VGenMoves(pcon, pste, 1);
                const std::vector<CM> rgcmCaptures(pste->pcmFirst, (pste + 1)->pcmFirst);
                for (const CM& cm : rgcmCaptures) {
                    VMakeMove(pcon, pste, &cm);
                    const PLYSTATE psChild = pste[1];
                    VUnmakeMove(pcon, pste, &cm);
                    const VAL valChild = psChild.valMatUs + psChild.valPawnUs -
                                         psChild.valMatThem - psChild.valPawnThem;
                    char sz[8];
                    VCmToSz(&cm, sz);
                    for (VAL valBetaChild = valChild - 500; valBetaChild <= valChild - 100;
                         valBetaChild++) {
                        const VAL valAlphaChild = valBetaChild - 1;
                        const bool fChildExits =
                            LazyOfMaterial(psChild.valMatUs, psChild.valPawnUs, psChild.valMatThem,
                                           psChild.valPawnThem, valAlphaChild,
                                           valBetaChild) == lazyBETA;
                        pste->valAlpha = -valBetaChild;
                        pste->valBeta = -valAlphaChild;
                        ASSERT_EQ(FStandsPatAfterCapture(pcon, pste, &cm), fChildExits)
                            << szFen << " ply " << pste - Root() << " " << sz << " beta "
                            << valBetaChild;
                        cexit += fChildExits;
                    }
                    ccapture++;
                }
                pste->fInCheck = FInCheck(pcon, pste->co);
                VGenLegalMoves(pcon, pste);
                std::vector<CM> rgcmLegal(pste->pcmFirst, (pste + 1)->pcmFirst);
                if (rgcmLegal.empty())
                    break;
                // A capture every other ply when there is one, so that the
                // material runs down and the pawns promote.
                std::vector<CM> rgcmTaking;
                for (const CM& cm : rgcmLegal)
                    if (cm.cmf & (cmfCAPTURE | cmfPROMOTE))
                        rgcmTaking.push_back(cm);
                const std::vector<CM>& rgcmFrom = !rgcmTaking.empty() && (rng() & 1) ? rgcmTaking : rgcmLegal;
                const CM cm = rgcmFrom[rng() % rgcmFrom.size()];
                VMakeMove(pcon, pste, &cm);
            }
        }
    }
    EXPECT_GT(ccapture, 1000);
    EXPECT_GT(cexit, 1000);
}
