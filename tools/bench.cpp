// bench: searches a fixed set of positions to a fixed depth from a cleared
// table, with thinking output, and prints the total node count (the search's
// signature: it changes only when the search's behaviour does) and the speed.
//   bench [depth [threads [table MB]]]    (default 8, 1, 16)
// With several threads the node count varies from run to run, and the time
// is the time to the depth.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine_thread/ethread.h"
#include "eval/eval.h"
#include "frontend/prot_i.h"
#include "position/perft.h"
#include "position/position.h"
#include "search/search.h"

namespace {

constexpr int plyBENCHDEFAULT = 8;
constexpr int plyBENCHMAX = 60;
constexpr int cMbHASHBENCH = 16;
constexpr int cbPAWNHASHBENCH = 1 << 20;
// In milliseconds this is about eleven and a half days, and it still fits a 32-bit int.
constexpr int tmUNLIMITED = 1000000000;  // no time limit in practice

const char* const rgszFen[] = {
    // Openings and middlegames.
    szSTARTFEN,
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    // Tactics.
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    // Endgames.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2PK3/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 40",
};

}  // namespace

int main(int argc, char** argv) {
    const int plyDepth = argc > 1 ? std::atoi(argv[1]) : plyBENCHDEFAULT;
    const int cthread = argc > 2 ? std::atoi(argv[2]) : 1;
    const int cMbHash = argc > 3 ? std::atoi(argv[3]) : cMbHASHBENCH;
    if (plyDepth < 1 || plyDepth > plyBENCHMAX || cthread < 1 || cthread > cthreadMAX ||
        cMbHash < 1 || cMbHash > cMbHASHMAX) {
        std::fprintf(stderr, "usage: bench [depth 1-%d [threads 1-%d [table MB 1-%d]]]\n",
                     plyBENCHMAX, cthreadMAX, cMbHASHMAX);
        return 2;
    }
    CON* pcon = &conMain;
    VInitPositionTables();
    if (!FInitHashe(pcon, cMbHash << 20) || !FInitHashp(pcon, cbPAWNHASHBENCH))
        return 1;
    iProtover = 2;
    pcon->fPost = 1;
    pcon->fPonder = 0;
    pcon->fUseBook = 0;
    pcon->fResign = 0;
    pcon->plyMax = plyDepth;
    VSetTimeControl(pcon, 1, tmUNLIMITED, 0);
    if (CthreadSetThreads(cthread) != cthread)
        return 1;

    std::uint64_t cnodeTotal = 0;
    double secTotal = 0;
    int ifen = 0;
    for (const char* szFen : rgszFen) {
        if (!FInitCon(pcon, szFen))
            return 1;
        VClearHashe();
        std::printf("# position %d: %s\n", ++ifen, szFen);
        std::fflush(stdout);
        const auto tStart = std::chrono::steady_clock::now();
        VThink(pcon, tmUNLIMITED, tmUNLIMITED);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        const std::uint64_t cnode = CnodeOfSearch(pcon);
        std::printf("# nodes %llu, %.3f s\n", static_cast<unsigned long long>(cnode), sec);
        cnodeTotal += cnode;
        secTotal += sec;
    }
    std::printf("# total nodes %llu\n", static_cast<unsigned long long>(cnodeTotal));
    std::printf("# time %.3f s, %.0f nodes/s\n", secTotal, secTotal > 0 ? cnodeTotal / secTotal : 0.0);
    return 0;
}
