// compile_test.cpp: the book text grammar, its errors and the count of
// stored positions.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/book/book_fixture.h"

namespace {

// Knight moves out and back, cply plies written as a line of 16 plies and
// the lines that continue it (positions repeat: four distinct ones).
std::string SzShuffle(int cply) {
    // Even plies are White's knight going out and back, odd plies Black's, so every fourth ply
    // restores the start position and a book of any length adds at most four positions to the
    // store.
    static const char* const rgsz[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string sz;
    for (int ply = 0; ply < cply; ply++) {
        if (ply % 2 == 0)
            sz += std::to_string(ply / 2 + 1) + ". ";
        else if (ply % 16 == 0)
            sz += std::to_string(ply / 2 + 1) + "... ";
        sz += rgsz[ply % 4];
        sz += ply % 16 == 15 || ply + 1 == cply ? '\n' : ' ';
    }
    return sz;
}

// The sign of cpos decides which fields count: from 0 up only cpos is compared, below 0 only iLine
// and szMessage. The message is held without its final full stop, which SzError adds.
struct COMPILECASE {
    const char* szName;
    std::string szText;
    int cpos;               // positions stored on success, -1 for a book error
    int iLine;              // the error's line
    const char* szMessage;  // the error's message
    // Must stay last with its default, so that a case which leaves it out compiles into the
    // default store.
    std::int32_t cbMax = cbDEFAULTBOOK;
};

const std::string szLongFirst = "1. e4 e5" + std::string(520, ' ') + "2. Nf3\n";

// Tokens count from 1 and include move numbers: in "1. e4 e5 2. Nf3 Nc9" the bad move is token 6.
// Positions count once: the two transposing lines have eight plies but share the last position,
// which gives 7. Moves marked "?" and later moves of the same side are not stored: of e4, e5,
// Qh5?, Nc6, Bc4 only e4, e5 and Nc6 count. A slot takes 8 bytes, so 64 bytes give 8 slots, where
// the fifth position still fits and the sixth is refused.
const COMPILECASE rgcase[] = {
    {"comments and blank lines only", "# a\n; b\n/ c\n* d\n\n", 0, 0, nullptr},
    {"first line at move 2", "2. e4\n", -1, 1, "Discontiguous opening line"},
    {"first line at black's first move", "... e5\n", -1, 1, "Discontiguous opening line"},
    {"continuation past the previous line", "1. e4 e5 2. Nf3 Nc6\n5. Bb5\n", -1, 2,
     "Discontiguous opening line"},
    {"continuation at the end of the previous line", "1. e4 e5 2. Nf3 Nc6\n3. Bb5\n", 5, 0,
     nullptr},
    {"a blank line is a line of no moves", "1. e4\n   \n2. d4\n", -1, 3,
     "Discontiguous opening line"},
    {"a trailing comment alone is a line of no moves", "1. e4\n(comment)\n1... e5\n", -1, 3,
     "Discontiguous opening line"},
    {"comment mark after a blank", "  ;\n", -1, 1, "Illegal move for white, token 1 on line"},
    {"check mark on a move that does not check", "1. Nf3+\n", -1, 1,
     "Illegal move for white, token 2 on line"},
    {"check mark on a checking move", "1. e4 Nc6 2. d3 Nd4 3. h3 Nf3+\n", 6, 0, nullptr},
    {"checking move without its mark", "1. e4 Nc6 2. d3 Nd4 3. h3 Nf3\n", -1, 1,
     "Illegal move for black, token 9 on line"},
    {"castling written with zeros", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. 0-0\n", -1, 1,
     "Illegal move for white, token 11 on line"},
    {"castling", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O\n", 7, 0, nullptr},
    {"castling out of check", "1. f4 e6 2. Nf3 Nc6 3. e3 Nb8 4. Be2 Qh4+ 5. O-O\n", -1, 1,
     "Illegal move for white, token 14 on line"},
    {"castling once the check is blocked",
     "1. f4 e6 2. Nf3 Nc6 3. e3 Nb8 4. Be2 Qh4+ 5. g3 Qh5 6. O-O\n", 11, 0, nullptr},
    {"castling across an attacked square", "1. e4 b6 2. g3 Ba6 3. Bg2 Nc6 4. Nf3 Nb8 5. O-O\n", -1,
     1, "Illegal move for white, token 14 on line"},
    {"move that leaves the king in check", "1. e4 e5 2. f4 Qh4+ 3. Nf3\n", -1, 1,
     "Illegal move for white, token 8 on line"},
    {"pinned knight is no rival", "1. e4 e6 2. d4 Bb4+ 3. Nc3 Nf6 4. Nge2\n", -1, 1,
     "Illegal move for white, token 11 on line"},
    {"check mark on a mate", "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7+\n", -1, 1,
     "Illegal move for white, token 11 on line"},
    {"exclamation mark", "1. e4!\n", -1, 1, "Illegal move for white, token 2 on line"},
    {"questionable move", "1. e4? e5\n", 1, 0, nullptr},
    {"dubious move", "1. e4?! e5\n", 1, 0, nullptr},
    {"failing token counts move numbers", "1. e4 e5 2. Nf3 Nc9\n", -1, 1,
     "Illegal move for black, token 6 on line"},
    {"line starting with ...", "1. e4\n... e5\n", 2, 0, nullptr},
    {"line starting with 1...", "1. e4\n1... e5\n", 2, 0, nullptr},
    {"line starting with 1..", "1. e4\n1.. e5\n", 2, 0, nullptr},
    {"line starting with 1. ...", "1. e4\n1. ... e5\n", 2, 0, nullptr},
    {"transposition stored once", "1. d4 Nf6 2. c4 e6\n1. c4 e6 2. d4 Nf6\n", 7, 0, nullptr},
    {"mark inherited by the same side", "1. e4 e5 2. Qh5? Nc6 3. Bc4\n", 3, 0, nullptr},
    {"mark inherited through a continuation", "1. e4 e5 2. Qh5? Nc6\n3. Bc4 Nf6\n", 4, 0,
     nullptr},
    {"move number 0", "0. e4\n", -1, 1, "Move number 0 in opening line"},
    {"signed move numbers are skipped", "1. e4 e5 +2 Nf3\n", 3, 0, nullptr},
    {"00 is no move number", "1. e4 00 e5\n", -1, 1, "Illegal move for black, token 3 on line"},
    {"tabs separate tokens", "1.\te4\te5\n", 2, 0, nullptr},
    {"CR LF line endings", "1. e4 e5\r\n2. Nf3\r\n", 3, 0, nullptr},
    {"long line read as two", szLongFirst + "Nc9\n", -1, 3,
     "Illegal move for white, token 1 on line"},
    {"256 plies", SzShuffle(256), 4, 0, nullptr},
    {"257 plies", SzShuffle(257), -1, 17, "Opening line too long"},
    {"one slot", "1. e4\n", -1, 1, "Book memory full", 15},
    {"zero budget", "1. e4\n", -1, 1, "Book memory full", 0},
    {"negative budget", "1. e4\n", -1, 1, "Book memory full", -8},
    {"below the fill limit of 8 slots", "1. e4 e5 2. Nf3 Nc6 3. Bb5\n", 5, 0, nullptr, 64},
    {"at the fill limit of 8 slots", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n", -1, 1, "Book memory full",
     64},
};

class CompileTest : public BookTest {};

TEST_F(CompileTest, Cases) {
    for (const COMPILECASE& cc : rgcase) {
        // Names the case in each failure message; the checks are EXPECTs, so one failing case does
        // not stop the rest.
        SCOPED_TRACE(cc.szName);
        const COMPILED res = Compile(cc.szText, cc.cbMax);
        // Zero is a success too: a book of comments alone compiles to no positions.
        if (cc.cpos >= 0) {
            EXPECT_EQ(res.f, 1);
            EXPECT_EQ(res.out, "# " + std::to_string(cc.cpos) + " book positions\n");
        } else {
            EXPECT_EQ(res.f, 0);
            // The whole output is compared, so a second error line or a position count after the
            // error would fail as well.
            EXPECT_EQ(res.out, SzError(cc.iLine, cc.szMessage));
        }
    }
}

TEST_F(CompileTest, MissingFile) {
    const std::string szMissing = (dir / "missing.opn").string();
    // Compile would create the file first, so the path goes straight to CompileFile.
    const COMPILED res = CompileFile(szMissing);
    EXPECT_EQ(res.f, 0);
    EXPECT_EQ(res.out, "# Can't open book: \"" + szMissing + "\"\n");
}

// A full one-slot store must not trap a later lookup in an endless probe.
TEST_F(CompileTest, LookupInAFullStoreEnds) {
    // Eight bytes are a single slot. The compile fails, yet the position after e4 stays stored, as
    // the "bk" reply below shows.
    ASSERT_EQ(Compile("1. e4\n", 8).f, 0);
    Play("");
    EXPECT_EQ(SzBk(), " e4\n\n");
    // The start position's key is absent while the only slot is taken, so the probe finds no empty
    // slot to stop at.
    EXPECT_FALSE(FBnHashSet(pcon->game.arghashkFull[0]));
}

// The default store holds 32768 slots: 24575 positions compile, the 24576th
// fills it. The book is every line of four plies from the start, in the
// compact form, cut where the count of new positions reaches the limit.
TEST_F(CompileTest, DefaultStoreFillsAtThe24576thPosition) {
    // Three quarters of the 32768 slots, the same share at which the 8-slot case fails with its
    // sixth position.
    constexpr int cposLIMIT = 24576;
    std::string szBook;
    // Mirrors the store's count: a set of full keys takes a position reached by several move
    // orders once.
    std::set<HASHK> sethashk;
    int cLines = 0;
    bool fDone = false;
    ASSERT_EQ(FInitCon(pcon, szSTARTFEN), 1);
    std::vector<std::string> rgszPath;

    // Depth-first walk; each leaf at ply 4 ends a line.
    std::function<void(STE*, int, bool)> walk = [&](STE* pste, int ply, bool fNewLine) {
        VGenLegalMoves(pcon, pste);
        // A move list ends where the next entry's list begins.
        const CM* pcmEnd = (pste + 1)->pcmFirst;
        for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd && !fDone; pcm++) {
            SAN san;
            char szSan[16];
            // The text is made while the position before the move still stands; the check flag it
            // yields is used again after the move.
            VCmToSan(pcon, pste, pcm, &san);
            VSanToSz(&san, szSan);
            // The new position goes into pste + 1, which the key below and the next level of the
            // walk both read.
            VMakeMove(pcon, pste, pcm);
            (pste + 1)->fInCheck = (san.sanf & sanfCHECK) != 0;
            sethashk.insert(HashkFull(pcon, pste + 1));
            // The first move below a node goes on with the current line; the
            // others start a line of their own at their ply.
            if (fNewLine || pcm != pste->pcmFirst) {
                szBook += '\n';
                // A line that starts at ply 3 opens with "2... ", one at ply 2 with "2. ". It
                // takes its earlier moves from the line before, which the depth-first order makes
                // the right one.
                szBook += std::to_string(ply / 2 + 1);
                szBook += ply % 2 ? "... " : ". ";
                fNewLine = false;
            } else if (ply % 2 == 0) {
                szBook += ' ';
                szBook += std::to_string(ply / 2 + 1);
                szBook += ". ";
            } else {
                szBook += ' ';
            }
            szBook += szSan;
            // Tested after the move's text is added, so the move that reaches the limit is the
            // last one in the book. The flag then ends the loops of all levels.
            if (static_cast<int>(sethashk.size()) >= cposLIMIT)
                fDone = true;
            else if (ply + 1 < 4)
                walk(pste + 1, ply + 1, false);
            // Runs after the limit is reached too, so each level leaves its position as it found
            // it.
            VUnmakeMove(pcon, pste, pcm);
        }
    };
    // With fNewLine true even the first move opens a line, which puts a line break at the very
    // front of the text.
    walk(&pcon->rgste[0], 0, true);
    // Without this a walk that ran out of moves below the limit would go on to a book too small to
    // fill the store.
    ASSERT_TRUE(fDone);
    // Drops that leading break and closes the last line, so line breaks and lines are equal in
    // number.
    szBook = szBook.substr(1) + "\n";
    for (char ch : szBook)
        cLines += ch == '\n';

    COMPILED res = Compile(szBook);
    EXPECT_EQ(res.f, 0);
    // The error must fall on the last line, neither earlier nor later.
    EXPECT_EQ(res.out, SzError(cLines, "Book memory full"));

    // The search starts before the final line break and so finds the one that ends the last line
    // but one: "ab\ncd\n" would become "ab\n". The count of 24575 below holds because the dropped
    // line brought just one new position.
    const std::string szShort = szBook.substr(0, szBook.rfind('\n', szBook.size() - 2) + 1);
    res = Compile(szShort);
    EXPECT_EQ(res.f, 1);
    EXPECT_EQ(res.out, "# 24575 book positions\n");
}

}  // namespace
