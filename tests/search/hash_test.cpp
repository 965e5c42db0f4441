// hash_test.cpp: transposition-table sizing, bounds and replacement; the
// Debug builds' argument checks of the table and the repetition table.
#include <unistd.h>

#include <cstdlib>

#include "search/rep.h"
#include "tests/search/engine_fixture.h"

class HashTest : public EngineTest {
protected:
    STE ste{};
    void Node(HASHK hashk, int plyDepth, VAL valAlpha, VAL valBeta) {
        ste.hashk = hashk;
        ste.plyDepth = plyDepth;
        ste.valAlpha = valAlpha;
        ste.valBeta = valBeta;
    }
    bool FProbe(bool fCutoffAllowed, VAL* pval) {
        return FProbeHashe(pcon, &ste, fCutoffAllowed, pval) != 0;
    }
    static CM Cm(int isqFrom, int isqTo) { return CM{isqFrom, isqTo, 0, 0}; }
};

TEST_F(HashTest, Sizes) {
    struct {
        std::int32_t cbMax;
        std::uint32_t cbucket;
    } rgcase[] = {{63, 1}, {64, 2}, {127, 2}, {128, 4}, {0, 1}, {-1, 1}, {10000000, 262144}};
    for (const auto& c : rgcase) {
        testing::internal::CaptureStdout();
        ASSERT_EQ(FInitHashe(pcon, c.cbMax), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "# " + std::to_string(32 * c.cbucket) + " bytes main hash memory\n");
        EXPECT_EQ(CbucketHashe(), c.cbucket);
    }
    testing::internal::CaptureStdout();
    FInitHashe(pcon, 1 << 20);
    testing::internal::GetCapturedStdout();
}

TEST_F(HashTest, MateScoresAreKeptAsBounds) {
    const CM cm = Cm(0x14, 0x34);
    VAL val = 0;
    // A won mate stored exact comes back as the lower bound 32267.
    Node(0x1234, 3, -100, 100);
    VStoreHashe(pcon, &ste, 32760, hbfEXACT, &cm);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x1234)[1]).val, valMATEBAND);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x1234)[1]).hbf, hbfLOWER);
    Node(0x1234, 3, -100, 32267);
    EXPECT_TRUE(FProbe(true, &val));
    EXPECT_EQ(val, 32267);
    Node(0x1234, 3, -100, 32268);  // the bound cannot cut: the move is supplied
    EXPECT_FALSE(FProbe(true, &val));
    EXPECT_NE(ste.phashe1, nullptr);
    // A lost mate stored exact is the upper bound -32267.
    Node(0x5678, 3, -100, 100);
    VStoreHashe(pcon, &ste, -32760, hbfEXACT, nullptr);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x5678)[1]).val, -valMATEBAND);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x5678)[1]).hbf, hbfUPPER);
    Node(0x5678, 3, -32267, 100);
    EXPECT_TRUE(FProbe(true, &val));
    EXPECT_EQ(val, -32267);
    // A mate score on the wrong side of its bound keeps no bound at all.
    Node(0x9abc, 3, -100, 100);
    VStoreHashe(pcon, &ste, 32760, hbfUPPER, nullptr);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x9abc)[1]).hbf, 0);
    Node(0x9abc, 3, -40000, 40000);
    EXPECT_FALSE(FProbe(true, &val));
}

TEST_F(HashTest, DepthAndPlyRules) {
    const CM cm = Cm(0x14, 0x34);
    VAL val = 0;
    Node(0x42, 4, -50, 50);
    VStoreHashe(pcon, &ste, 10, hbfEXACT, &cm);
    // A shallower result supplies its move, never a cut-off.
    Node(0x42, 5, -50, 50);
    EXPECT_FALSE(FProbe(true, &val));
    EXPECT_NE(ste.phashe1, nullptr);
    // Both entries hold the same move: only the always-replaced one is used.
    EXPECT_EQ(ste.phashe0, nullptr);
    // Deep enough: exact value.
    Node(0x42, 4, -50, 50);
    EXPECT_TRUE(FProbe(true, &val));
    EXPECT_EQ(val, 10);
    // At the root's replies the cut-off is refused, and the probe then gives
    // no move either.
    EXPECT_FALSE(FProbe(false, &val));
    EXPECT_EQ(ste.phashe1, nullptr);
    EXPECT_EQ(ste.phashe0, nullptr);
    // Upper bound below alpha, lower bound above beta.
    Node(0x43, 2, -50, 50);
    VStoreHashe(pcon, &ste, -60, hbfUPPER, nullptr);
    Node(0x43, 2, -50, 50);
    EXPECT_TRUE(FProbe(true, &val));
    EXPECT_EQ(val, -50);
    Node(0x43, 2, -70, 50);
    EXPECT_FALSE(FProbe(true, &val));
    Node(0x44, 2, -50, 50);
    VStoreHashe(pcon, &ste, 60, hbfLOWER, &cm);
    Node(0x44, 2, -50, 50);
    EXPECT_TRUE(FProbe(true, &val));
    EXPECT_EQ(val, 50);
}

TEST_F(HashTest, DepthPreferredEntryAgesByPass) {
    const CM cmDeep = Cm(1, 2), cmShallow = Cm(3, 4);
    seqSearch = 7;
    Node(0x77, 6, -50, 50);
    VStoreHashe(pcon, &ste, 5, hbfEXACT, &cmDeep);
    Node(0x77, 2, -50, 50);
    VStoreHashe(pcon, &ste, 6, hbfEXACT, &cmShallow);
    // Same pass: entry 0 keeps the deeper result, entry 1 has the last one.
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[0]).plyDepth, 6);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[0]).isqFrom, 1);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[1]).plyDepth, 2);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[1]).isqFrom, 3);
    // Different moves in the two entries: both are offered.
    Node(0x77, 8, -50, 50);
    VAL val;
    EXPECT_FALSE(FProbe(true, &val));
    EXPECT_NE(ste.phashe0, nullptr);
    EXPECT_NE(ste.phashe1, nullptr);
    // Same pass and the same depth again: entry 0 keeps the earlier result.
    Node(0x77, 6, -50, 50);
    VStoreHashe(pcon, &ste, 9, hbfEXACT, &cmShallow);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[0]).val, 5);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[0]).isqFrom, 1);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[1]).val, 9);
    // A later pass replaces entry 0 whatever the depths.
    seqSearch = 8;
    Node(0x77, 1, -50, 50);
    VStoreHashe(pcon, &ste, 7, hbfEXACT, &cmShallow);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[0]).plyDepth, 1);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[0]).seq, 8);
    // A store without a move keeps the old move of the same position, and
    // clears it for another position.
    Node(0x77, 1, -50, 50);
    VStoreHashe(pcon, &ste, 7, hbfUPPER, nullptr);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[1]).isqFrom, 3);
    const HASHK hashkOther = 0x77 + CbucketHashe();  // same bucket
    ASSERT_EQ(PhasheBucket(hashkOther), PhasheBucket(0x77));
    Node(hashkOther, 1, -50, 50);
    VStoreHashe(pcon, &ste, 7, hbfUPPER, nullptr);
    EXPECT_EQ(HashdOfHashe(&PhasheBucket(0x77)[1]).isqFrom, -1);
}

// A fresh table is taken as cleared without being written; once anything has
// been stored in it, a clear empties it again, the first clear included.
TEST_F(HashTest, ClearAfterAFreshTableEmptiesWhatWasStored) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(FInitHashe(pcon, 1 << 20), 1);
    testing::internal::GetCapturedStdout();
    VClearHashe();
    EXPECT_EQ(HashkOfHashe(&PhasheBucket(0x2468)[1]), 0u);
    const CM cm = Cm(0x14, 0x34);
    Node(0x2468, 3, -50, 50);
    VStoreHashe(pcon, &ste, 10, hbfEXACT, &cm);
    ASSERT_EQ(HashkOfHashe(&PhasheBucket(0x2468)[1]), 0x2468u);
    VClearHashe();
    for (const HASHE* phashe : {&PhasheBucket(0x2468)[0], &PhasheBucket(0x2468)[1]}) {
        EXPECT_EQ(HashkOfHashe(phashe), 0u);
        EXPECT_EQ(HashdOfHashe(phashe).isqFrom, 0);
        EXPECT_EQ(HashdOfHashe(phashe).hbf, 0);
    }
    Node(0x2468, 3, -50, 50);
    VAL val;
    EXPECT_FALSE(FProbe(true, &val));
    EXPECT_EQ(ste.phashe0, nullptr);
    EXPECT_EQ(ste.phashe1, nullptr);
}

// Debug builds refuse a store without a bound kind, at a depth the entry
// cannot hold or with a move off the board, and an empty-slot key entered
// into the repetition table (it would end every probe there).
using HashDeathTest = HashTest;

TEST_F(HashDeathTest, DebugBuildsCheckStoresAndRepetitionKeys) {
#ifdef NDEBUG
    GTEST_SKIP() << "only Debug builds check";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static STE steT{};
    static const CM cmOff{0x08, 0x18, 0, 0};  // file 8: off the board
    const struct {
        const char* szName;
        const char* szFile;
        void (*pfn)(CON*);
    } rgcase[] = {
        {"no bound", "hash", [](CON* pconT) { VStoreHashe(pconT, &steT, 0, 0, nullptr); }},
        {"depth",
         "hash",
         [](CON* pconT) {
             steT.plyDepth = -1;
             VStoreHashe(pconT, &steT, 0, hbfEXACT, nullptr);
         }},
        {"move", "hash", [](CON* pconT) { VStoreHashe(pconT, &steT, 0, hbfEXACT, &cmOff); }},
        {"key 0", "rep", [](CON* pconT) { FRepInsert(pconT, 0); }},
    };
    for (const auto& c : rgcase) {
        steT = STE{};
        steT.hashk = 0x1234;
        EXPECT_EXIT(
            {
                dup2(2, 1);  // the message goes to standard output
                c.pfn(pcon);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), std::string("Assert Failed: ") + c.szFile + "\\+[0-9]+\n")
            << c.szName;
    }
}
