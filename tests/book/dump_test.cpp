// dump_test.cpp: the fuller (-df) and compact (-dc) dumps of the book text.
#include <string>

#include "tests/book/book_fixture.h"

namespace {

class DumpTest : public BookTest {};

// Knights out and back for n moves of each side, written in the book's form.
std::string SzKnights(int cMoves) {
    std::string sz;
    for (int n = 1; n <= cMoves; n++)
        sz += std::to_string(n) + (n % 2 ? ". Nf3 Nf6 " : ". Ng1 Ng8 ");
    sz.pop_back();
    return sz;
}

const char szTREE[] =
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n"
    "3. Bc4 Bc5\n"
    "2. ... Nf6\n"
    "1. d4 d5 2. c4? e6 3. Nc3\n";

TEST_F(DumpTest, CompactForm) {
    const COMPILED res = Compile(szTREE, cbDEFAULTBOOK, dmodeCOMPACT);
    EXPECT_EQ(res.f, 0);
    EXPECT_EQ(res.out,
              "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 \n"
              "        3. Bc4 Bc5 \n"
              "      2. ... Nf6 \n"
              "1. d4 d5 2. c4? e6 3. Nc3? \n");
}

TEST_F(DumpTest, FullerForm) {
    const COMPILED res = Compile(szTREE, cbDEFAULTBOOK, dmodeFULL);
    EXPECT_EQ(res.f, 0);
    EXPECT_EQ(res.out,
              "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 \n"
              "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 \n"
              "1. e4 e5 2. Nf3 Nf6 \n"
              "1. d4 d5 2. c4? e6 3. Nc3? \n");
}

// Moves that repeat the previous line are blanked in the compact form even
// when the line writes them out.
TEST_F(DumpTest, CompactFormBlanksRepeatedMoves) {
    const COMPILED res =
        Compile("1. e4 e5 2. Nf3 Nc6\n1. e4 e5 2. Bc4\n1. e4 c5\n", cbDEFAULTBOOK, dmodeCOMPACT);
    EXPECT_EQ(res.out,
              "1. e4 e5 2. Nf3 Nc6 \n"
              "    2. Bc4 \n"
              "  1. ... c5 \n");
}

TEST_F(DumpTest, CommentsAreReproduced) {
    const std::string szText = "# a book\n\n; nothing else\n/ slash\n* star\n";
    for (int dmode : {dmodeFULL, dmodeCOMPACT}) {
        const COMPILED res = Compile(szText, cbDEFAULTBOOK, dmode);
        EXPECT_EQ(res.f, 0);
        EXPECT_EQ(res.out, szText);
    }
}

TEST_F(DumpTest, TrailingCommentFromColumn129) {
    COMPILED res = Compile("1. e4 e5  (King's pawn,  open)\n", cbDEFAULTBOOK, dmodeCOMPACT);
    EXPECT_EQ(res.out, "1. e4 e5 " + std::string(128 - 9, ' ') + "(King's pawn,  open)\n");

    // After a text of 128 characters or more the comment follows directly.
    std::string szDump;
    for (int n = 1; n <= 14; n++)
        szDump += std::to_string(n) + (n % 2 ? ". Nf3 Nf6 " : ". Ng1 Ng8 ");
    ASSERT_GE(szDump.size(), 128u);
    res = Compile(SzKnights(14) + " (back and forth)\n", cbDEFAULTBOOK, dmodeFULL);
    EXPECT_EQ(res.out, szDump + "(back and forth)\n");
}

// A book error ends the dump: its comment is the last line written.
TEST_F(DumpTest, ErrorEndsTheDump) {
    const COMPILED res = Compile("1. e4 e5\n1. e4 Nc9\n1. d4\n", cbDEFAULTBOOK, dmodeCOMPACT);
    EXPECT_EQ(res.f, 0);
    EXPECT_EQ(res.out, "1. e4 e5 \n" + SzError(2, "Illegal move for black, token 3 on line"));
}

// A dump line longer than the output channel's line is written whole.
TEST_F(DumpTest, LongLinesAreWrittenWhole) {
    std::string szDump;
    for (int n = 1; n <= 128; n++)
        szDump += std::to_string(n) + (n % 2 ? ". Nf3 Nf6 " : ". Ng1 Ng8 ");
    ASSERT_GT(szDump.size(), 1024u);
    // Eight moves of each side a line, each line continuing the one before.
    std::string szBook, szExpected;
    for (int n = 1; n <= 128; n += 8) {
        for (int nMove = n; nMove < n + 8; nMove++)
            szBook += std::to_string(nMove) + (nMove % 2 ? ". Nf3 Nf6 " : ". Ng1 Ng8 ");
        szBook.back() = '\n';
        szExpected += szDump.substr(0, szDump.find(std::to_string(n + 8) + ". ")) + "\n";
    }
    const COMPILED res = Compile(szBook, cbDEFAULTBOOK, dmodeFULL);
    EXPECT_EQ(res.out, szExpected);
}

}  // namespace
