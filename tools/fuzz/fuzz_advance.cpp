// fuzz_advance.cpp: move text given to the game-move routine. The input is
// lines: the first is a FEN text (the standard start position when it is
// refused), each later one a move text for FAdvance, or "undo" for
// VUndoMove, or "undo N" for N of them. FAdvance must accept exactly the
// coordinate texts of the legal moves while the game record has room, and
// record each move with its keys; a refused text changes nothing; undo
// must give back exactly the position before the move it takes back.
#include <cstring>
#include <string>
#include <vector>

#include "engine_thread/ethread.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

struct SNAP {  // what a game position must come back to
    HASHK hashk;
    HASHK hashkFull;
    int plyFifty;
    FUZZBOARD fb;
};

SNAP SnapOf(CON* pcon) {
    STE* pste = PsteRoot(pcon);
    return SNAP{pste->hashk, pcon->game.arghashkFull[pcon->game.ccm], pste->plyFifty, FuzzBoardOf(pcon)};
}

bool FSameSnap(const SNAP& snapA, const SNAP& snapB) {
    return snapA.hashk == snapB.hashk && snapA.hashkFull == snapB.hashkFull &&
           snapA.plyFifty == snapB.plyFifty && FSameBoard(snapA.fb, snapB.fb);
}

// Whether the text is the coordinate text of a legal move of the root.
bool FLegalText(CON* pcon, const char* szMove) {
    STE* pste = PsteRoot(pcon);
    VGenLegalMoves(pcon, pste);
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        char sz[8];
        VCmToSz(pcm, sz);
        if (std::strcmp(sz, szMove) == 0)
            return true;
    }
    return false;
}

void VUndo(CON* pcon, std::vector<SNAP>* pvsnap) {
    VUndoMove(pcon);
    if (pvsnap->size() > 1)
        pvsnap->pop_back();
    FUZZ_CHECK(pcon->game.ccm == static_cast<int>(pvsnap->size()) - 1);
    FUZZ_CHECK(FPositionOk(pcon, PsteRoot(pcon)));
    FUZZ_CHECK(FSameSnap(pvsnap->back(), SnapOf(pcon)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VFuzzQuietStdout();
    VFuzzInitChess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb) {
    if (cb > 65536)
        return 0;
    const std::string szInput(reinterpret_cast<const char*>(pb), cb);
    std::vector<std::string> vszLine;
    for (std::size_t ich = 0;;) {
        const std::size_t ichEnd = szInput.find('\n', ich);
        vszLine.push_back(szInput.substr(ich, ichEnd == std::string::npos ? std::string::npos : ichEnd - ich));
        if (ichEnd == std::string::npos)
            break;
        ich = ichEnd + 1;
    }
    CON* pcon = &conMain;
    if (!FInitCon(pcon, vszLine[0].c_str()))
        FUZZ_CHECK(FInitCon(pcon, szSTARTFEN));
    FUZZ_CHECK(FPositionOk(pcon, PsteRoot(pcon)));
    std::vector<SNAP> vsnap{SnapOf(pcon)};

    for (std::size_t iline = 1; iline < vszLine.size(); iline++) {
        const char* szLine = vszLine[iline].c_str();
        if (std::strncmp(szLine, "undo", 4) == 0 && (szLine[4] == '\0' || szLine[4] == ' ')) {
            int cUndo = szLine[4] == ' ' ? std::atoi(szLine + 5) : 1;
            for (cUndo = cUndo < 1 ? 1 : (cUndo > 64 ? 64 : cUndo); cUndo > 0; cUndo--)
                VUndo(pcon, &vsnap);
            continue;
        }
        const bool fLegal = FLegalText(pcon, szLine);
        const bool fRoom = pcon->game.ccm < ccmGAME;
        const SNAP snapBefore = SnapOf(pcon);
        const int fAdvanced = FAdvance(pcon, szLine);
        FUZZ_CHECK(fAdvanced == (fLegal && fRoom));
        FUZZ_CHECK(FPositionOk(pcon, PsteRoot(pcon)));
        if (!fAdvanced) {
            FUZZ_CHECK(pcon->game.ccm == static_cast<int>(vsnap.size()) - 1);
            FUZZ_CHECK(FSameSnap(snapBefore, SnapOf(pcon)));
            continue;
        }
        const GAME& game = pcon->game;
        FUZZ_CHECK(game.ccm == static_cast<int>(vsnap.size()));
        FUZZ_CHECK(game.arghashk[game.ccm] == PsteRoot(pcon)->hashk);
        FUZZ_CHECK(game.arghashkFull[game.ccm] == HashkFull(pcon, PsteRoot(pcon)));
        char szRecorded[8];
        VCmToSz(&game.argcm[game.ccm - 1], szRecorded);
        FUZZ_CHECK(std::strcmp(szRecorded, szLine) == 0);
        vsnap.push_back(SnapOf(pcon));
    }
    return 0;
}
