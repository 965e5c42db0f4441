// validate_test.cpp: the whole-position check, and the Debug builds' checks
// after every make and unmake that run it.
#include <unistd.h>

#include <cstdlib>

#include "tests/position/position_fixture.h"

namespace {

// The pseudo-legal move of the root with the given coordinate text.
CM CmPseudoLegal(CON* pcon, const char* szMove) {
    STE* pste = &pcon->rgste[0];
    VGenMoves(pcon, pste, 0);
    char sz[8];
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        VCmToSz(pcm, sz);
        if (std::string(sz) == szMove)
            return *pcm;
    }
    ADD_FAILURE() << "no pseudo-legal move " << szMove;
    return cmNIL;
}

}  // namespace

// A set-up position may leave the side not to move in check, and the
// capture search then takes the king. On a search line that position is
// sound; as the game position (entry 0) nothing may be captured.
TEST_F(PositionTest, CapturedKingOnlyOnASearchLine) {
    SetUpFen("4k3/8/8/8/8/8/4R3/4K3 w - - 0 1");
    const CM cm = CmPseudoLegal(pcon, "e2e8");
    VMakeMove(pcon, Root(), &cm);
    ASSERT_EQ(pcon->rgpi[coBLACK][0].fCaptured, 1);
    EXPECT_TRUE(FPositionOk(pcon, Root() + 1));
    // The same board with the same state as entry 0.
    const STE steRoot = *Root();
    *Root() = *(Root() + 1);
    EXPECT_FALSE(FPositionOk(pcon, Root()));
    *Root() = steRoot;
    VUnmakeMove(pcon, Root(), &cm);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

// A captured entry whose cell still refers to it, or a second king in a
// list, is refused on a search line too.
TEST_F(PositionTest, CapturedEntriesAreOffTheBoard) {
    SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const CM cm = CmPseudoLegal(pcon, "e5d6");  // en passant: d5 is emptied
    VMakeMove(pcon, Root(), &cm);
    PI* ppiVictim = Root()->ppiCaptured;
    ASSERT_TRUE(FPositionOk(pcon, Root() + 1));
    pcon->rgsq[ppiVictim->isq].ppi = ppiVictim;
    EXPECT_FALSE(FPositionOk(pcon, Root() + 1));
    pcon->rgsq[ppiVictim->isq].ppi = nullptr;
    ppiVictim->pc = pcKING;
    ppiVictim->val = rgvalPc[pcKING];
    EXPECT_FALSE(FPositionOk(pcon, Root() + 1));
    ppiVictim->pc = pcPAWN;
    ppiVictim->val = rgvalPc[pcPAWN];
    VUnmakeMove(pcon, Root(), &cm);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

// The values that make and unmake keep besides keys and material, each
// colour's square sets (all its pieces, its pawns) and packed piece-square
// sum, are rebuilt and compared too: one wrong bit or one wrong lane is refused.
TEST_F(PositionTest, SquareSetsAndPieceSquareSumsAreChecked) {
    SetUpFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const CM cm = CmPseudoLegal(pcon, "e1c1");  // castling moves a rook too
    VMakeMove(pcon, Root(), &cm);
    ASSERT_TRUE(FPositionOk(pcon, Root() + 1));
    const struct {
        BB* pbb;
        PSQ* ppsq;
        BB bbFlip;  // the bits flipped in the set
        PSQ dpsq;   // or the change of the sum
    } rgcase[] = {
        {&pcon->rgbbPieces[coWHITE], nullptr, BbIsq(isqA1), 0},        // the rook's old square
        {&pcon->rgbbPieces[coBLACK], nullptr, BbIsq(isqH8), 0},
        {&pcon->rgbbPawns[coWHITE], nullptr, BbIsq(IsqFileRank(fileA, rank2)), 0},  // a pawn dropped
        {&pcon->rgbbPawns[coBLACK], nullptr, BbIsq(isqE8), 0},         // the king added
        {nullptr, &pcon->rgpsq[coWHITE], 0, 1},                        // lane 0
        {nullptr, &pcon->rgpsq[coBLACK], 0, PSQ{1} << 48},             // the endgame lane
        {nullptr, &pcon->rgpsq[coBLACK], 0, (PSQ{1} << 32) - 1},       // lane 2 up, lane 0 down
    };
    for (const auto& spoil : rgcase) {
        if (spoil.pbb != nullptr)
            *spoil.pbb ^= spoil.bbFlip;
        else
            *spoil.ppsq += spoil.dpsq;
        EXPECT_FALSE(FPositionOk(pcon, Root() + 1));
        if (spoil.pbb != nullptr)
            *spoil.pbb ^= spoil.bbFlip;
        else
            *spoil.ppsq -= spoil.dpsq;
    }
    ASSERT_TRUE(FPositionOk(pcon, Root() + 1));
    VUnmakeMove(pcon, Root(), &cm);
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

// Debug builds run the check after every make and unmake, the null move's
// included: a position spoilt before (or while) a move is made is reported.
using PositionDeathTest = PositionTest;

TEST_F(PositionDeathTest, DebugBuildsCheckEveryMakeAndUnmake) {
#ifdef NDEBUG
    GTEST_SKIP() << "only Debug builds check";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static CM cm;
    // A pawn whose value is not its kind's: no make or unmake repairs it.
    static constexpr auto VSpoil = [](CON* pconT) { pconT->rgpi[coWHITE][1].val = 0; };
    const struct {
        const char* szName;
        void (*pfn)(CON*);
    } rgcase[] = {
        {"make", [](CON* pconT) { VSpoil(pconT); VMakeMove(pconT, &pconT->rgste[0], &cm); }},
        {"unmake",
         [](CON* pconT) {
             VMakeMove(pconT, &pconT->rgste[0], &cm);
             VSpoil(pconT);
             VUnmakeMove(pconT, &pconT->rgste[0], &cm);
         }},
        {"null make",
         [](CON* pconT) {
             VSpoil(pconT);
             VMakeNullMoveInline(pconT, &pconT->rgste[0]);
         }},
        {"null unmake",
         [](CON* pconT) {
             VMakeNullMoveInline(pconT, &pconT->rgste[0]);
             VSpoil(pconT);
             VUnmakeNullMoveInline(pconT, &pconT->rgste[0]);
         }},
    };
    for (const auto& c : rgcase) {
        SetUpFen(szSTARTFEN);
        cm = CmFind("g1f3");
        EXPECT_EXIT(
            {
                dup2(2, 1);  // the message goes to standard output
                c.pfn(pcon);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), "Assert Failed: makemove\\+[0-9]+\n")
            << c.szName;
    }
}
