// deep_lines_test.cpp: the search at the far ends of its two stacks. No real
// search gets there (the deepest lines of crowded positions run some thirty
// plies), so these searches are started there: on one of the last state
// entries, and with the move stack nearly used up. They must stay inside
// both stacks, leave the board and the repetition table as they found them,
// and still return a score.
#include <cstring>

#include "search/rep.h"
#include "tests/search/engine_fixture.h"

namespace {

constexpr int ccmCANARY = 512;  // move-stack slots just above the state stack
constexpr std::uint8_t bCANARY = 0x5A;

struct DEEPCASE {
    const char* szFen;
    int iste;          // the state entry the search starts on (even: same side)
    int ccmLeft;       // free move-stack slots above its list's start
    int plyDepth;
};

// A file of queens taking each other in turn (a capture chain of seven);
// three queens a side checking and counter-checking; thirty-one pieces.
const DEEPCASE rgdeepcase[] = {
    {"Q7/q7/Q7/q7/Q6k/q7/Q7/q6K w - - 0 1", 244, 4000, 3},
    {"Q7/q7/Q7/q7/Q6k/q7/Q7/q6K w - - 0 1", 250, 4000, 2},
    {"Q7/q7/Q7/q7/Q6k/q7/Q7/q6K w - - 0 1", 100, 330, 3},
    {"7k/QQQ5/8/8/8/8/5qqq/K7 w - - 0 1", 246, 4000, 2},
    {"7k/QQQ5/8/8/8/8/5qqq/K7 w - - 0 1", 10, 400, 4},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 240, 700, 4},
};

class DeepLinesTest : public EngineTest, public ::testing::WithParamInterface<DEEPCASE> {};

TEST_P(DeepLinesTest, SearchStaysInsideItsStacks) {
    const DEEPCASE& deepcase = GetParam();
    SetUpFen(deepcase.szFen);
    const std::array<SQ, csqBOARD> rgsqBefore = pcon->rgsq;
    const auto rgpiBefore = pcon->rgpi;

    // The start entry: the root position, its list near the end of the
    // move stack.
    STE& ste = pcon->rgste[deepcase.iste];
    const STE& steRoot = *Root();
    ste.isqEp = steRoot.isqEp;
    ste.cf = steRoot.cf;
    ste.plyFifty = steRoot.plyFifty;
    ste.valMatUs = steRoot.valMatUs;
    ste.valMatThem = steRoot.valMatThem;
    ste.valPawnUs = steRoot.valPawnUs;
    ste.valPawnThem = steRoot.valPawnThem;
    ste.hashk = steRoot.hashk;
    ste.hashkPawn = steRoot.hashkPawn;
    ste.fInCheck = steRoot.fInCheck;
    ste.fNull = 0;
    ste.ccmPv = 0;
    ste.pcmFirst = pcon->rgcm.data() + ccmSTACK - deepcase.ccmLeft;
    ste.valAlpha = -valINFINITY;
    ste.valBeta = valINFINITY;
    ste.plyDepth = deepcase.plyDepth;
    ASSERT_EQ(ste.co, steRoot.co);
    for (STE& steT : pcon->rgste)
        steT.cmPvPrev = cmNIL;
    pcon->smode = smodeAnalyze;
    pcon->fAbort = pcon->fTimeout = 0;
    pcon->cnode = 0;
    pcon->cnodePoll = cnodePOLL;
    pcon->plyIter = deepcase.plyDepth + 1;
    VRepClear(pcon);
    // What lies beyond the state stack (the first move-stack slots) and
    // beyond the move stack (the repetition table, empty) must not change.
    std::memset(static_cast<void*>(pcon->rgcm.data()), bCANARY, ccmCANARY * sizeof(CM));

    const VAL val = ValSearch(pcon, &ste);
    pcon->smode = smodeIdle;

    EXPECT_GT(val, -valINFINITY);
    EXPECT_LT(val, valINFINITY);
    EXPECT_GT(pcon->cnode, 1u);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(pcon->rgcm.data());
    for (std::size_t ib = 0; ib < ccmCANARY * sizeof(CM); ib++)
        ASSERT_EQ(pb[ib], bCANARY) << "written past the state stack at byte " << ib;
    for (int i = 0; i < chashkREP; i++)
        ASSERT_EQ(pcon->rghashkRep[i], 0u) << "repetition table slot " << i;
    EXPECT_EQ(pcon->crepUsed, 0);
    for (int isq = 0; isq < csqBOARD; isq++)
        ASSERT_EQ(pcon->rgsq[isq].ppi, rgsqBefore[isq].ppi) << isq;
    for (int co = coWHITE; co <= coBLACK; co++)
        for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
            EXPECT_EQ(pcon->rgpi[co][ipi].isq, rgpiBefore[co][ipi].isq);
            EXPECT_EQ(pcon->rgpi[co][ipi].pc, rgpiBefore[co][ipi].pc);
            EXPECT_EQ(pcon->rgpi[co][ipi].fCaptured, 0);
        }
    EXPECT_TRUE(FPositionOk(pcon, Root()));
}

INSTANTIATE_TEST_SUITE_P(AtTheEnds, DeepLinesTest, ::testing::ValuesIn(rgdeepcase),
                         [](const ::testing::TestParamInfo<DEEPCASE>& infoCase) {
                             return "entry" + std::to_string(infoCase.param.iste) + "_room" +
                                    std::to_string(infoCase.param.ccmLeft) + "_case" +
                                    std::to_string(infoCase.index);
                         });

}  // namespace
