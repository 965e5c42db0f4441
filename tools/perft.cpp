// perft: counts the leaves of the legal-move tree of a position.
//   perft [-d] <depth> [FEN]   (-d prints the count below each root move)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/makemove.h"
#include "position/perft.h"
#include "position/position.h"
#include "position/tables.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: perft [-d] <depth> [FEN]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int iarg = 1;
    bool fDivide = false;
    if (iarg < argc && std::strcmp(argv[iarg], "-d") == 0) {
        fDivide = true;
        iarg++;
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
    std::uint64_t cnode = 0;
    if (fDivide) {
        VGenLegalMoves(pcon, pste);
        const CM* pcmEnd = (pste + 1)->pcmFirst;
        for (const CM* pcm = pste->pcmFirst; pcm < pcmEnd; pcm++) {
            const CM cm = *pcm;
            VMakeMoveInline(pcon, pste, &cm);
            STE* psteNext = pste + 1;
            psteNext->fInCheck = FAttackedInline(pcon, IsqKing(pcon, psteNext->co), pste->co);
            const std::uint64_t cnodeMove = CnodePerft(pcon, psteNext, plyDepth - 1);
            VUnmakeMoveInline(pcon, pste, &cm);
            char sz[8];
            VCmToSz(&cm, sz);
            std::printf("%s %llu\n", sz, static_cast<unsigned long long>(cnodeMove));
            cnode += cnodeMove;
            // The child's search overwrote the list above this one; regenerate.
            VGenLegalMoves(pcon, pste);
            pcmEnd = (pste + 1)->pcmFirst;
            const CM* pcmNext = pste->pcmFirst;
            while (pcmNext < pcmEnd && !(pcmNext->isqFrom == cm.isqFrom && pcmNext->isqTo == cm.isqTo &&
                                         pcmNext->cmf == cm.cmf))
                pcmNext++;
            pcm = pcmNext;
        }
    } else {
        cnode = CnodePerft(pcon, pste, plyDepth);
    }
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("nodes %llu\n", static_cast<unsigned long long>(cnode));
    std::printf("time %.3f s, %.0f nodes/s\n", sec, sec > 0 ? cnode / sec : 0.0);
    return 0;
}
