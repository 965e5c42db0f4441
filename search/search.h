// search.h: the think driver, the main and quiescence searches, the
// transposition table, the time budget and the thinking lines.
#pragma once

#include <cstdint>

#include "position/position.h"

// What a transposition-table entry holds besides its key: one 64-bit word.
struct HASHD {
    std::int16_t val;
    std::int8_t isqFrom;  // -1: no move
    std::int8_t isqTo;
    std::int8_t pcPromote;
    std::uint8_t hbf;
    std::int8_t plyDepth;
    std::uint8_t seq;
};
static_assert(sizeof(HASHD) == 8);

// One transposition-table entry; two make a 32-byte bucket. The search's
// threads share the table without a lock: each word is read and written
// whole (a relaxed atomic access), and the key is kept folded into the data
// (wCheck = key ^ wData), so that an entry whose two words come from two
// different stores (one thread's store met another's, or a read between
// them) no longer shows its key and is not taken for the position's: a
// reader sees a whole entry of the key or none. A cleared entry (both words
// 0) holds key 0 and no bound.
struct HASHE {
    std::uint64_t wCheck;  // the key xor wData
    std::uint64_t wData;   // a HASHD
};
static_assert(sizeof(HASHE) == 16);

inline std::uint64_t WLoadWord(const std::uint64_t* pw) {
    return __atomic_load_n(pw, __ATOMIC_RELAXED);
}
inline void VStoreWord(std::uint64_t* pw, std::uint64_t w) {
    __atomic_store_n(pw, w, __ATOMIC_RELAXED);
}
static_assert(__atomic_always_lock_free(sizeof(std::uint64_t), nullptr));

// The entry's data and key as one read sees them.
inline HASHD HashdOfWord(std::uint64_t wData) { return __builtin_bit_cast(HASHD, wData); }
inline std::uint64_t WordOfHashd(const HASHD& hashd) { return __builtin_bit_cast(std::uint64_t, hashd); }
inline HASHD HashdOfHashe(const HASHE* phashe) { return HashdOfWord(WLoadWord(&phashe->wData)); }
inline HASHK HashkOfHashe(const HASHE* phashe) {
    const std::uint64_t wData = WLoadWord(&phashe->wData);
    return WLoadWord(&phashe->wCheck) ^ wData;
}
// Writes a whole entry: the data word first, then the key folded into it.
inline void VWriteHashe(HASHE* phashe, HASHK hashk, const HASHD& hashd) {
    const std::uint64_t wData = WordOfHashd(hashd);
    VStoreWord(&phashe->wData, wData);
    VStoreWord(&phashe->wCheck, hashk ^ wData);
}

inline constexpr int hbfUPPER = 1, hbfLOWER = 2, hbfEXACT = 3;
inline constexpr int cbBUCKET = 2 * sizeof(HASHE);  // the two entries of a key
static_assert(cbBUCKET == 32);

// The search looks for commands and at the clock once per this many nodes.
inline constexpr std::uint64_t cnodePOLL = 2000;

// Free move-stack slots the search keeps above a list before it generates
// one, and that a thinking line keeps for the replies a check mark lists:
// more than any position's pseudo-legal moves.
inline constexpr int ccmROOM = 320;

// VThink's clock for an analysis: no time limit, no move played.
inline constexpr int tmANALYZE = -1;

// Bumped before every search pass; the table stores its low 8 bits.
extern std::uint32_t seqSearch;

// think
void VThink(CON* pcon, int tmUs, int tmThem);

// A think for a UCI interface on the limits "go" has set (pcon->lim), in the
// mode they ask for: a search until "stop" ("go infinite"), a pondering
// search (no time limit until "ponderhit"), else a normal think. It ends
// with the one line "bestmove" and enters no move in the game, which the
// interface keeps. The interface ends an infinite or pondering search: one
// that ends by itself waits for "stop" or "ponderhit" before it answers. A
// command that needs the position ends the search as "stop" does, and then
// runs.
void VThinkUci(CON* pcon);
int FAcceptDraw(CON* pcon, STE* pste);

// search
VAL ValSearch(CON* pcon, STE* pste);
VAL ValSearchQ(CON* pcon, STE* pste);
// Leaves out of the root's legal list the moves this search does not look
// at: all but the limits' rgcmRootOnly when some are given, and the first moves of the
// lines before the one being searched (ipvl), keeping the others' order.
void VKeepRootMoves(CON* pcon, STE* pste);
// 1 when the search's limits let it play the root move: every move when they
// name none, else only those they name ("go searchmoves").
bool FRootMoveAsked(const CON* pcon, const CM& cm);

// hash
int FInitHashe(CON* pcon, std::int32_t cbMax);
void VClearHashe();
int FProbeHashe(CON* pcon, STE* pste, int fCutoffAllowed, VAL* pval);
// The same probe for the form of the main search that other threads share:
// a copy of its own, so that each form of the search has the probe inline,
// as the one search had it before there were two.
int FProbeHasheShared(CON* pcon, STE* pste, int fCutoffAllowed, VAL* pval);
void VStoreHashe(CON* pcon, STE* pste, VAL val, int hbfKind, const CM* pcm);
std::uint32_t CbucketHashe();  // buckets in the table
// 1 when the table has the size FInitHashe would give it for cbMax bytes.
int FHasheOfBudget(std::int32_t cbMax);
HASHE* PhasheBucket(HASHK hashk);  // entry 0 of the key's bucket
// Starts fetching the key's bucket into the cache (changes nothing).
inline void VPrefetchHashe(HASHK hashk) { __builtin_prefetch(PhasheBucket(hashk)); }

// smp: the search's threads. The engine thread searches with cthread - 1
// helper threads beside it, each on a context of its own (its position,
// stacks, repetition table), all on the same root and sharing the
// transposition table; the helpers' work reaches the engine thread's search
// through the table alone. The engine thread decides the move, takes the
// commands, watches the clock and writes every line; it starts the helpers
// when its deepening starts and stops them (waiting until they have) when
// it ends, so that nothing but a search ever runs beside them.
inline constexpr int cthreadMAX = 64;
// The threads the next searches use (held to 1..cthreadMAX); the helper
// threads still missing are made now. Between searches only (engine
// thread). Returns the number in use: fewer when a thread or its context
// cannot be had (said so in a comment).
int CthreadSetThreads(int cthread);
int CthreadSearch();
void VStartHelpers(CON* pcon);
void VStopHelpers();
// The nodes of the current (or last) search: the context's own and, for the
// engine thread's, those its helpers have counted so far (all of them once
// they have stopped).
std::uint64_t CnodeOfSearch(const CON* pcon);
// The positions some thread is searching now, at the nodes where the
// search is shared (search.cpp): by key, one slot a key (key & mask), 0 for
// none. A thread that finds the position after a move there (not the
// node's first move) puts the move off until it has searched the others,
// so that the threads spread over the moves of a node rather than all
// search the same one. A key lost to another in its slot only costs that.
inline constexpr int chashkBUSY = 1 << 15;
extern std::uint64_t rghashkBusy[chashkBUSY];
inline std::uint64_t* PhashkBusy(HASHK hashk) { return &rghashkBusy[hashk & (chashkBUSY - 1)]; }
inline bool FBusy(HASHK hashk) { return WLoadWord(PhashkBusy(hashk)) == hashk; }
inline void VMarkBusy(HASHK hashk) { VStoreWord(PhashkBusy(hashk), hashk); }
inline void VUnmarkBusy(HASHK hashk) {
    if (WLoadWord(PhashkBusy(hashk)) == hashk)
        VStoreWord(PhashkBusy(hashk), 0);
}
void VClearBusy();
// A helper's poll, every cnodePOLL of its nodes: its count, and its stop.
void VPollHelper(CON* pcon);
// A helper's search of the root it has been given (think.cpp): the
// deepening, without output, until it is stopped.
void VSearchHelper(CON* pcon);

// engine (search): time budget and thinking lines

// A period of more moves than one side can play in the game record never
// ends: VSetTimeControl takes such a control for a time for the whole game.
inline constexpr int cmoveCONTROLMAX = ccmGAME / 2;

void VSetTimeControl(CON* pcon, int cMoves, int tmBase, int tmInc);
// The limits of one search, all none: the first statement of every setting
// of them (VSetThinkLimits, "go"). Move Overhead is the setting's.
void VResetLimits(CON* pcon);
// The limits of an xboard think on the given clocks: the time control of
// "level" or "st" (a time per move has no clock besides; the moves to go of
// a conventional control are counted from the game as it stands) and the
// depth of "sd".
void VSetThinkLimits(CON* pcon, int tmUs, int tmThem);
// A search with a clock or a time per move; one with neither ends by its
// depth, nodes or mate limit, or by "stop", and its first iteration ends
// after tmFALLBACK, as a timed search's first iteration ends with its budget.
inline bool FTimed(const LIMITS& lim) { return lim.tmMove != tmNONE || lim.tmUs != tmNONE; }
inline constexpr TM tmFALLBACK = 5 * tmSECOND;
// The budget of the search from its limits (tmStart, tmEnd, tmExtra): the
// time per move when there is one, else a share of the clock (of what is
// left to the next control, or of the game with its increment), Move
// Overhead kept back from either.
void VSetTime(CON* pcon);
// The moves already made in the current period of a conventional control of
// cmovePeriod moves (at least 1): the full-move number the game was set up
// at, and one for every two plies played since, less one, modulo the period.
std::uint32_t CmoveMadeInPeriod(const CON* pcon, std::uint32_t cmovePeriod);
// A report of the root's variation (kind pvk, score val, iteration ply):
// records the first line's score and kind, and with one line writes the
// thinking line at once.
void VDumpPv(CON* pcon, int ply, VAL val, int pvk);
// With several lines: the thinking line of the root's variation as line
// ipvl (from 0) of a completed depth.
void VDumpLine(CON* pcon, int ply, VAL val, int ipvl);
// Under UCI, from a few seconds into a search on, a line of its progress
// (depth, the root move being searched, nodes, speed, time) every few
// seconds; called at every poll. And the totals of the search, its last
// line before "bestmove".
inline constexpr TM tmPROGRESSFIRST = 3 * tmSECOND;
inline constexpr TM tmPROGRESSEVERY = 2 * tmSECOND;
void VReportProgress(CON* pcon);
void VReportTotals(CON* pcon);
void VDumpBookPv(CON* pcon, const CM* rgcm, int ccm);

// Sends the engine's move ("move %s", or "1. ... %s" under protocol 1) and
// flips the front end's side to move. Used for searched and book moves.
void VAnnounceMove(CON* pcon, const char* szMove);
