// perft: counts the leaves of the legal-move tree of a position.
//   perft [-d] [-m] <depth> [FEN]
//     -d  prints the count below each root move first
//     -m  makes and unmakes every move of the engine's legal generator
//         (slower; it checks make and unmake as well)
// By default the count takes the engine's full generator at every node, keeps
// its legal moves by the checks and pins of the legality module, and counts
// the last ply without playing it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/makemove.h"
#include "position/perft.h"
#include "position/position.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: perft [-d] [-m] <depth> [FEN]\n");
    return 2;
}

std::uint64_t CnodeCount(CON* pcon, STE* pste, int plyDepth, bool fMakeAll) {
    return fMakeAll ? CnodePerftMakeAll(pcon, pste, plyDepth) : CnodePerft(pcon, pste, plyDepth);
}

// The count below each root move, in the engine's order, and their sum.
std::uint64_t CnodeDivide(CON* pcon, STE* pste, int plyDepth, bool fMakeAll) {
    VGenLegalMoves(pcon, pste);
    CM rgcm[256];
    int ccm = 0;
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst && ccm < 256; pcm++)
        rgcm[ccm++] = *pcm;
    std::uint64_t cnode = 0;
    for (int icm = 0; icm < ccm; icm++) {
        VMakeMoveInline(pcon, pste, &rgcm[icm]);
        STE* psteNext = pste + 1;
        psteNext->fInCheck = FInCheck(pcon, psteNext->co);
        const std::uint64_t cnodeMove = CnodeCount(pcon, psteNext, plyDepth - 1, fMakeAll);
        VUnmakeMoveInline(pcon, pste, &rgcm[icm]);
        char sz[8];
        VCmToSz(&rgcm[icm], sz);
        std::printf("%s %llu\n", sz, static_cast<unsigned long long>(cnodeMove));
        cnode += cnodeMove;
    }
    return cnode;
}

}  // namespace

int main(int argc, char** argv) {
    int iarg = 1;
    bool fDivide = false;
    bool fMakeAll = false;
    for (; iarg < argc && argv[iarg][0] == '-'; iarg++) {
        if (std::strcmp(argv[iarg], "-d") == 0)
            fDivide = true;
        else if (std::strcmp(argv[iarg], "-m") == 0)
            fMakeAll = true;
        else
            return Usage();
    }
    if (iarg >= argc)
        return Usage();
    const int plyDepth = std::atoi(argv[iarg++]);
    if (plyDepth < 1 || plyDepth > 20)
        return Usage();
    const char* szFen = iarg < argc ? argv[iarg] : szSTARTFEN;

    VInitPositionTables();
    CON* pcon = &conMain;
    if (!FInitCon(pcon, szFen)) {
        std::fprintf(stderr, "perft: bad FEN: %s\n", szFen);
        return 1;
    }
    STE* pste = &pcon->rgste[0];
    const auto tStart = std::chrono::steady_clock::now();
    const std::uint64_t cnode = fDivide ? CnodeDivide(pcon, pste, plyDepth, fMakeAll)
                                        : CnodeCount(pcon, pste, plyDepth, fMakeAll);
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("nodes %llu\n", static_cast<unsigned long long>(cnode));
    std::printf("time %.3f s, %.0f nodes/s\n", sec, sec > 0 ? cnode / sec : 0.0);
    return 0;
}
