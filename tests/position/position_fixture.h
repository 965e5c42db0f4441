// position_fixture.h: shared helpers for the position tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "position/makemove.h"
#include "position/perft.h"
#include "position/position.h"

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override { VInitPositionTables(); }

    CON* pcon = &conMain;
    STE* Root() { return &pcon->rgste[0]; }

    void SetUpFen(const char* szFen) { ASSERT_EQ(FInitCon(pcon, szFen), 1) << szFen; }

    // The moves of an entry's list in coordinate text, separated by blanks.
    std::string SzList(STE* pste) {
        std::string sz;
        char szMove[8];
        for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
            VCmToSz(pcm, szMove);
            if (!sz.empty())
                sz += ' ';
            sz += szMove;
        }
        return sz;
    }

    std::string SzLegal() {
        VGenLegalMoves(pcon, Root());
        return SzList(Root());
    }

    // Letters and squares of a colour's list, e.g. "Ke1 Pb2 ...".
    std::string SzPieceList(int co) {
        std::string sz;
        for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
            const PI& pi = pcon->rgpi[co][ipi];
            if (!sz.empty())
                sz += ' ';
            sz += szPieceLetters[pi.pc];
            sz += static_cast<char>('a' + FileIsq(pi.isq));
            sz += static_cast<char>('1' + RankIsq(pi.isq));
        }
        return sz;
    }

    // The legal move with the given coordinate text (from a fresh list).
    CM CmFind(const char* szMove) {
        VGenLegalMoves(pcon, Root());
        char sz[8];
        for (const CM* pcm = Root()->pcmFirst; pcm < (Root() + 1)->pcmFirst; pcm++) {
            VCmToSz(pcm, sz);
            if (std::string(sz) == szMove)
                return *pcm;
        }
        ADD_FAILURE() << "no legal move " << szMove;
        return cmNIL;
    }

    std::string SzSan(const char* szMove) {
        const CM cm = CmFind(szMove);
        SAN san;
        VCmToSan(pcon, Root(), &cm, &san);
        char sz[16];
        VSanToSz(&san, sz);
        return sz;
    }
};
