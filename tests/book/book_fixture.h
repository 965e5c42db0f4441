// book_fixture.h: shared helpers for the book tests: book files in a
// temporary folder, compiling them with the output captured, listing the
// book moves of a position.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "book/book.h"
#include "frontend/winboard.h"
#include "position/perft.h"
#include "position/position.h"

inline constexpr std::int32_t cbDEFAULTBOOK = 262144;

struct COMPILED {
    int f;            // FGenBook's result
    std::string out;  // everything it wrote
};

// The disambiguation of a piece's SAN text (from-file, from-rank or both),
// empty for a pawn, castling or a piece without one.
inline std::string SzDisambiguation(const std::string& szSan) {
    if (szSan[0] < 'B' || szSan[0] > 'R' || szSan[0] == 'O')
        return "";
    std::string sz = szSan.substr(1);
    if (sz.back() == '+' || sz.back() == '#')
        sz.pop_back();
    if (sz.find('x') != std::string::npos)
        sz.erase(sz.find('x'), 1);
    return sz.substr(0, sz.size() - 2);
}

// A token changed so that it is the SAN of no legal move: check mark added,
// dropped or turned from mate into check; capture mark dropped; from-file
// added to a piece's text without a disambiguation. Empty when the change
// does not apply.
inline std::string SzMutant(const std::string& szSan, const CM& cm, int iKind) {
    std::string sz = szSan;
    if (iKind == 0) {
        if (sz.back() == '+')
            sz.pop_back();
        else if (sz.back() == '#')
            sz.back() = '+';
        else
            sz += '+';
        return sz;
    }
    if (iKind == 1) {
        const std::size_t ich = sz.find('x');
        return ich == std::string::npos ? "" : sz.erase(ich, 1);
    }
    const bool fPiece = sz[0] >= 'B' && sz[0] <= 'R' && sz[0] != 'O';
    if (!fPiece || !SzDisambiguation(sz).empty())
        return "";
    return sz.insert(1, 1, static_cast<char>('a' + FileIsq(cm.isqFrom)));
}

class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        VInitPositionTables();
        // A fresh directory of its own: the same test may run at the same
        // time from another build of the tree.
        char szDir[] = "/tmp/tolvex-book-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        dir = szDir;
        szPath = (dir / "book.opn").string();
        pcon->smode = smodeThink;
        pcon->fUseBook = 1;
        pcon->fPost = 0;
        iProtover = 2;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    CON* pcon = &conMain;
    std::filesystem::path dir;
    std::string szPath;

    void WriteBook(const std::string& szText) {
        std::ofstream out(szPath, std::ios::binary);
        out << szText;
    }

    COMPILED Compile(const std::string& szText, std::int32_t cbMax = cbDEFAULTBOOK,
                     int dmode = dmodeNONE) {
        WriteBook(szText);
        return CompileFile(szPath, cbMax, dmode);
    }

    COMPILED CompileFile(const std::string& szFile, std::int32_t cbMax = cbDEFAULTBOOK,
                         int dmode = dmodeNONE) {
        ::testing::internal::CaptureStdout();
        const int f = FGenBook(pcon, szFile.c_str(), cbMax, dmode);
        return {f, ::testing::internal::GetCapturedStdout()};
    }

    std::string SzError(int iLine, const std::string& szMessage) const {
        return "# Book error (" + szPath + ", line " + std::to_string(iLine) + ") : " + szMessage +
               ".\n";
    }

    // Sets up the start position and plays the given coordinate moves.
    void Play(const std::string& szMoves) {
        ASSERT_EQ(FInitCon(pcon, szSTARTFEN), 1);
        std::string szMove;
        for (std::size_t ich = 0; ich <= szMoves.size(); ich++) {
            if (ich == szMoves.size() || szMoves[ich] == ' ') {
                if (!szMove.empty()) {
                    ASSERT_EQ(FAdvance(pcon, szMove.c_str()), 1) << szMove;
                }
                szMove.clear();
            } else {
                szMove += szMoves[ich];
            }
        }
    }

    // The reply to "bk" in the current position.
    std::string SzBk() {
        ::testing::internal::CaptureStdout();
        VPrBk(pcon);
        VPrSendBookEnd();
        return ::testing::internal::GetCapturedStdout();
    }

    // The SAN text of a legal move of the current position.
    std::string SzSan(const CM& cm) {
        VGenLegalMoves(pcon, &pcon->rgste[0]);
        SAN san;
        VCmToSan(pcon, &pcon->rgste[0], &cm, &san);
        char sz[16];
        VSanToSz(&san, sz);
        return sz;
    }
};
