// data_test.cpp: the opening data and the shipped book compile, and the
// shipped book plays Tolvex's repertoire while answering everything else.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/book/book_fixture.h"

namespace {

const std::filesystem::path pathSOURCE = TOLVEX_SOURCE_DIR;

class DataTest : public BookTest {};

// Every line of the data as a book line of its own, no marks: the engine's
// SAN and the data's must agree move for move.
TEST_F(DataTest, EveryDataLineCompiles) {
    std::string szBook;
    int cLines = 0;
    for (const char* szName : {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"}) {
        std::ifstream in(pathSOURCE / "book" / "data" / "openings" / szName);
        ASSERT_TRUE(in) << szName;
        std::string szLine;
        std::getline(in, szLine);
        ASSERT_EQ(szLine, "eco\tname\tpgn") << szName;
        while (std::getline(in, szLine)) {
            const std::size_t ichTab = szLine.rfind('\t');
            ASSERT_NE(ichTab, std::string::npos) << szLine;
            szBook += szLine.substr(ichTab + 1) + "\n";
            cLines++;
        }
    }
    EXPECT_GT(cLines, 3000);
    const COMPILED res = Compile(szBook);
    EXPECT_EQ(res.f, 1) << res.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(res.out, m, std::regex("# ([0-9]+) book positions\n"))) << res.out;
    EXPECT_LT(std::stoi(m[1]), 24575);
}

class ShippedBookTest : public BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        const COMPILED res = CompileFile((pathSOURCE / "book" / "tolvex.opn").string());
        ASSERT_EQ(res.f, 1) << res.out;
        ASSERT_TRUE(std::regex_match(res.out, std::regex("# [0-9]+ book positions\n"))) << res.out;
    }
};

// The repertoire's first moves, and replies to what it does not play.
TEST_F(ShippedBookTest, Repertoire) {
    struct {
        const char* szMoves;
        const char* szBk;
    } const rgcase[] = {
        {"", " d4\n e4\n\n"},
        {"e2e4", " c5\n e5\n\n"},
        {"d2d4", " Nf6\n d5\n\n"},
        {"e2e4 e7e5", " Nf3\n\n"},
        {"e2e4 e7e5 g1f3 b8c6", " Bc4\n Bb5\n\n"},
        {"d2d4 g8f6", " c4\n\n"},
        {"d2d4 g8f6 c2c4", " e6\n g6\n\n"},
        // 3...d5 transposes into the Queen's Gambit Declined, also ours.
        {"d2d4 g8f6 c2c4 e7e6 b1c3", " Bb4\n d5\n\n"},
    };
    for (const auto& c : rgcase) {
        SCOPED_TRACE(c.szMoves);
        Play(c.szMoves);
        EXPECT_EQ(SzBk(), c.szBk);
    }
}

// Openings Tolvex never plays are answered from the book all the same.
TEST_F(ShippedBookTest, AnswersWhatItNeverPlays) {
    for (const char* szMoves : {"g2g4", "f2f4", "b1c3", "e2e4 g7g5", "e2e4 e7e5 f2f4",
                                "d2d4 d7d5 e2e4", "e2e4 c7c6", "e2e4 e7e6"}) {
        SCOPED_TRACE(szMoves);
        Play(szMoves);
        EXPECT_NE(SzBk(), "\n");
    }
    Play("");
    EXPECT_EQ(SzBk().find(" g4\n"), std::string::npos);
}

TEST_F(ShippedBookTest, DumpsWithoutError) {
    for (int dmode : {dmodeFULL, dmodeCOMPACT}) {
        const COMPILED res = CompileFile((pathSOURCE / "book" / "tolvex.opn").string(),
                                         cbDEFAULTBOOK, dmode);
        EXPECT_EQ(res.f, 0);
        EXPECT_EQ(res.out.find("Book error"), std::string::npos);
    }
}

}  // namespace
