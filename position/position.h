// position.h: the position model (CON, STE, CM, PI, SQ, GAME), its codes and
// the operations of the position subsystem: setup, attacks, generation, make
// and unmake with keys, move text, game moves and game-end detection.
#pragma once

#include <array>
#include <cstdint>

#include "platform/tm.h"

using VAL = std::int32_t;
using HASHK = std::uint64_t;

// Colours and piece kinds are array indices: unscoped on purpose.
enum : int { coWHITE = 0, coBLACK = 1 };
enum : int { pcPAWN = 0, pcKNIGHT, pcBISHOP, pcROOK, pcQUEEN, pcKING };
inline constexpr int cpcKINDS = 6;

// Files a-h, ranks 1-8 (rank 1 is White's first rank).
enum : int { fileA = 0, fileB, fileC, fileD, fileE, fileF, fileG, fileH };
enum : int { rank1 = 0, rank2, rank3, rank4, rank5, rank6, rank7, rank8 };
inline constexpr int cfileBOARD = 8, crankBOARD = 8;

inline constexpr int isqNIL = -1;
inline constexpr int isqA1 = 0, isqB1 = 1, isqC1 = 2, isqD1 = 3, isqE1 = 4, isqF1 = 5,
                     isqG1 = 6, isqH1 = 7;
inline constexpr int isqH2 = 23, isqA7 = 96;
inline constexpr int isqA8 = 112, isqB8 = 113, isqC8 = 114, isqD8 = 115, isqE8 = 116,
                     isqF8 = 117, isqG8 = 118, isqH8 = 119;

constexpr bool FIsqOnBoard(int isq) { return (isq & 0x88) == 0; }
constexpr int FileIsq(int isq) { return isq & 15; }
constexpr int RankIsq(int isq) { return isq >> 4; }
constexpr int IsqFileRank(int file, int rank) { return rank * 16 + file; }
static_assert(IsqFileRank(fileH, rank2) == isqH2 && IsqFileRank(fileA, rank7) == isqA7);
static_assert(IsqFileRank(fileB, rank8) == isqB8 && IsqFileRank(fileH, rank8) == isqH8);

// Steps on the board: one file to the right, one rank towards Black.
inline constexpr int dsqFILE = 1;
inline constexpr int dsqRANK = 16;
// The step of a pawn of colour co.
constexpr int DsqPawn(int co) { return co == coWHITE ? dsqRANK : -dsqRANK; }

// Castling rights.
inline constexpr int cfE1G1 = 1, cfE1C1 = 2, cfE8G8 = 4, cfE8C8 = 8;
inline constexpr int cfALL = cfE1G1 | cfE1C1 | cfE8G8 | cfE8C8;

// Move flags.
inline constexpr std::uint32_t cmfPROMOTE = 0x0F;
inline constexpr std::uint32_t cmfPAWN2 = 0x10000;
inline constexpr std::uint32_t cmfEP = 0x20000;
inline constexpr std::uint32_t cmfCASTLE = 0x40000;
inline constexpr std::uint32_t cmfCAPTURE = 0x80000;

// Move-ordering keys set by the generator and raised by the search.
inline constexpr std::int32_t iorderCAPTURE = 0x20000;
inline constexpr std::int32_t iorderQUEEN = 0x10000;
inline constexpr std::int32_t iorderHASH = 0x40000;
inline constexpr std::int32_t iorderPV = 0x80000;

inline constexpr std::array<VAL, cpcKINDS> rgvalPc{100, 320, 320, 550, 950, 10000};
inline constexpr std::array<VAL, cpcKINDS> rgvalMat{0, 320, 320, 550, 950, 0};
inline constexpr std::array<VAL, cpcKINDS> rgvalPawnMat{100, 0, 0, 0, 0, 0};
static_assert(rgvalPc[pcKNIGHT] == rgvalPc[pcBISHOP]);  // a lone minor sums to 320
static_assert(rgvalMat[pcKNIGHT] == rgvalMat[pcBISHOP]);

// The ordering key of a capture: the most valuable victim first and, among
// equal victims, the mover of the lowest kind (a pawn first).
constexpr std::int32_t IorderCapture(VAL valVictim, int pcMover) {
    return iorderCAPTURE + valVictim - pcMover;
}
static_assert(IorderCapture(rgvalPc[pcKING], pcKING) < iorderHASH);

// The material of the next ply after a capture of kind pcVictim, or after a
// promotion to pcPromote: the side then to move lost the victim, the side
// that moved its pawn and gained the new piece. Make and the capture
// search's stand-pat shortcut (eval/eval.h) (which asks before making the move) use them.
inline void VLoseMaterial(VAL* pvalMatUs, VAL* pvalPawnUs, int pcVictim) {
    *pvalMatUs -= rgvalMat[pcVictim];
    *pvalPawnUs -= rgvalPawnMat[pcVictim];
}
inline void VPromoteMaterial(VAL* pvalMatThem, VAL* pvalPawnThem, int pcPromote) {
    *pvalMatThem += rgvalMat[pcPromote];
    *pvalPawnThem -= rgvalPawnMat[pcPAWN];
}

inline constexpr char szPieceLetters[] = "PNBRQKpnbrqk";
// The kind from pcFirst to pcLast whose letter in colour co is ch, or -1.
constexpr int PcOfLetter(char ch, int co, int pcFirst, int pcLast) {
    for (int pc = pcFirst; pc <= pcLast; pc++)
        if (szPieceLetters[co * cpcKINDS + pc] == ch)
            return pc;
    return -1;
}
static_assert(PcOfLetter('N', coWHITE, pcKNIGHT, pcKING) == pcKNIGHT &&
              PcOfLetter('q', coBLACK, pcKNIGHT, pcQUEEN) == pcQUEEN &&
              PcOfLetter('k', coBLACK, pcKNIGHT, pcQUEEN) == -1);

// Scores.
inline constexpr VAL valMATE = 32767;
inline constexpr VAL valMATEBAND = 32267;
inline constexpr VAL valINFINITY = 40000;

// Half-moves without a capture or a pawn move that make a draw.
inline constexpr int plyFIFTY = 100;

// Sizes of the fixed arrays.
inline constexpr int cpiMAX = 16;
inline constexpr int csqBOARD = 128;
inline constexpr int csteMAX = 256;
inline constexpr int ccmSTACK = 8192;
inline constexpr int chashkREP = 2048;
inline constexpr int ccmGAME = 2048;
inline constexpr int cchFEN = 256;  // 255 characters and a terminator
inline constexpr char szSTARTFEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A set of squares, one bit per square: bit rank * 8 + file (a1 = 0, h8 = 63).
using BB = std::uint64_t;
constexpr int IbitIsq(int isq) { return (isq + (isq & 7)) >> 1; }
constexpr int IsqIbit(int ibit) { return ibit + (ibit & ~7); }
constexpr BB BbIsq(int isq) { return BB{1} << IbitIsq(isq); }
static_assert(IbitIsq(isqH8) == 63 && IsqIbit(63) == isqH8 && IsqIbit(IbitIsq(isqA8)) == isqA8);

// Four piece-square sums packed in one word (position/psq.h).
using PSQ = std::int64_t;

struct PI {  // one piece
    std::int32_t pc;         // kind 0-5; changes in place on promotion
    std::int32_t co;         // colour
    std::int32_t fCaptured;  // set while captured on the current search line
    std::int32_t isq;        // square (kept while captured)
    std::int32_t val;        // rgvalPc of the current kind
};
static_assert(sizeof(PI) == 20);

struct SQ {  // one board cell
    PI* ppi;           // piece standing here, or nullptr
    std::int32_t isq;  // the cell's own square number
};

struct CM {  // one move
    std::int32_t isqFrom;
    std::int32_t isqTo;   // for castling the king's target
    std::int32_t iOrder;  // ordering key, larger is tried first
    std::uint32_t cmf;    // flags
};
static_assert(sizeof(CM) == 16);

inline constexpr CM cmNIL{-1, -1, 0, 0};

// What the full generator notes about a list as it writes it, so that the
// search's first selection needs no scan: the first move with the largest
// key (the list's first move when every key is 0) and the number of moves
// with a non-zero key.
struct GENNOTE {
    CM* pcmBest;
    std::int32_t iorderBest;
    std::int32_t ccmKeyed;
};

struct HASHE;  // transposition-table entry, search/search.h

// The state of a position besides its board and its side to move: what a
// make writes forward into the next entry (all but the check flag, which
// the search or the caller sets), and what the book compiler keeps of each
// ply of a line. It leads STE, whose fields it is.
struct PLYSTATE {
    std::int32_t isqEp;
    std::int32_t cf;
    std::int32_t plyFifty;
    std::int32_t fInCheck;
    VAL valMatUs;
    VAL valMatThem;
    VAL valPawnUs;
    VAL valPawnThem;
    HASHK hashk;
    HASHK hashkPawn;
};

struct STE : PLYSTATE {  // the state of one ply
    std::int32_t co;  // side to move, fixed for the whole stack by VFixSte
    CM* pcmFirst;  // this ply's move list runs to the next entry's pcmFirst
    VAL valAlpha;
    VAL valBeta;
    std::int32_t plyDepth;
    HASHE* phashe0;
    HASHE* phashe1;
    CM cmPvPrev;
    std::int32_t ccmPv;
    std::int32_t fNull;
    PI* ppiCaptured;
    // The pawn-structure term last computed at this ply and the pawn key it
    // belongs to (the evaluation's; zero at load, which is a true pair: no
    // pawns, no term).
    HASHK hashkPawnTerm;
    VAL valPawnTerm;
    // Last, so that the fields above share the entry's first cache lines.
    std::array<CM, csteMAX> rgcmPv;
};

struct GAME {  // the game record
    char szFen[cchFEN];
    std::array<CM, ccmGAME> argcm;
    std::array<HASHK, ccmGAME + 1> arghashk;
    std::array<HASHK, ccmGAME + 1> arghashkFull;
    int ccm;
    int nMoveStart;
    int coStart;
};

// Search modes.
enum : int { smodeThink = 0, smodeAnalyze = 1, smodePonder = 2, smodeIdle = 3 };
// Kinds of principal-variation report.
enum : int { pvkPV = 0, pvkHIGH = 1, pvkLOW = 2 };
// Kinds of the time control of "level" and "st" (xboard's, for a game).
enum : int { tckFIXED = 0, tckCONV = 1, tckINC = 2 };

// One line of a search that shows several (MultiPV): its score and
// variation at the last depth it was searched to.
struct PVL {
    VAL val;
    std::int32_t ccm;
    std::array<CM, csteMAX> rgcm;
};
inline constexpr int cpvlMAX = 32;      // the most lines a search shows
inline constexpr int ccmROOTONLY = 256;  // more than any position's legal moves

// A time a search was not given.
inline constexpr std::int32_t tmNONE = -1;

// The limits of one search: all that its interface asked of it, set whole
// before each search (from "go" under UCI; under xboard by the think driver
// from the time control of "level" or "st", the depth of "sd" and the
// think's clocks), and read by the time budget and the search. Times in
// milliseconds; a count of 0 is no limit.
struct LIMITS {
    std::int32_t tmUs;        // the side to move's clock; tmNONE: no clock, no time limit
    std::int32_t tmThem;      // the other side's (the draw and resignation decisions read it)
    std::int32_t tmInc;       // the side to move's increment
    std::int32_t cmovesToGo;  // moves to the next control (0: the clock is for the game)
    std::int32_t tmMove;      // a time per move; tmNONE: none
    std::int32_t tmOverhead;  // Move Overhead, kept back from the clock and the time per move
    std::int32_t plyDepth;    // iterations
    std::int32_t cmoveMate;   // the moves of a mate that ends the search
    std::uint64_t cnodes;     // nodes
    std::int32_t fInfinite;   // until "stop" ("go infinite")
    std::int32_t fPonder;     // until "ponderhit" or "stop" ("go ponder")
    std::int32_t ccmRootOnly; // the root moves to search (none given: all of them)
    std::array<CM, ccmROOTONLY> rgcmRootOnly;
};

// The engine context. The engine thread's is one static block (conMain);
// each helper thread of the search has one of its own (search/smp.cpp), of
// which it uses the position, the stacks and the search's fields.
struct CON {
    std::array<std::array<PI, cpiMAX>, 2> rgpi;
    std::array<std::int32_t, 2> rgcpi;
    // The squares of each colour's pieces on the board: a second view of the
    // board, kept by setup, make and unmake, for the capture generator.
    std::array<BB, 2> rgbbPieces;
    // The squares of each colour's pawns on the board, kept by setup, make
    // and unmake: the pawn-structure term is computed from them.
    std::array<BB, 2> rgbbPawns;
    // The packed piece-square sums of each colour's pieces on the board
    // (position/psq.h), kept by setup, make and unmake for the evaluation.
    std::array<PSQ, 2> rgpsq;
    std::array<SQ, csqBOARD> rgsq;
    std::array<STE, csteMAX> rgste;
    std::array<CM, ccmSTACK> rgcm;
    std::array<HASHK, chashkREP> rghashkRep;
    std::int32_t crepUsed;  // keys in rghashkRep (search/rep.h)
    char szPonder[16];
    std::int32_t fAbort;
    std::int32_t fTimeout;
    std::int32_t fPost;
    std::int32_t fPonder;
    std::int32_t fLowPriority;
    std::uint64_t cnode;
    std::uint64_t cnodePoll;
    std::int32_t ccmRoot;
    std::int32_t icmRoot;
    char szCmRoot[16];
    std::int32_t plyIter;
    TM tmStart;
    TM tmEnd;
    TM tmExtra;
    VAL valLast;
    std::int32_t pvkLast;
    GAME game;
    // xboard's time control ("level", "st") and depth ("sd"), for the whole
    // game: the think driver takes each think's limits from them.
    std::int32_t tck;
    std::int32_t cmoveTc;
    std::int32_t tmTc;
    std::int32_t tmInc;
    std::int32_t plyMax;
    std::int32_t smode;
    std::int32_t fUseBook;
    std::int32_t fResign;
    std::int32_t fDrawOffered;
    // UCI_AnalyseMode: the interface analyses, no book move; Move Overhead
    // in milliseconds, which each search's limits take.
    std::int32_t fAnalyseMode;
    std::int32_t tmMoveOverhead;
    // The lines a search shows (MultiPV): those wanted (0 or 1: one), those
    // this pass shows, and the line being searched (from 0).
    std::int32_t cpvlWanted;
    std::int32_t cpvl;
    std::int32_t ipvl;
    LIMITS lim;
    // When the search next reports its progress under UCI.
    TM tmProgress;
    std::array<PVL, cpvlMAX> rgpvl;
    // With several lines, the one written first at the last depth completed
    // (the think driver's).
    PVL pvlShown;
    // The search thread this context belongs to: 0 for the engine thread's
    // own (the main search), 1 and up for a helper thread's.
    std::int32_t ithread;
    // Other threads search the same root now (search/smp.cpp).
    std::int32_t fSharedSearch;
};

// The one context of the process (zero at load).
extern CON conMain;

inline STE* PsteRoot(CON* pcon) { return &pcon->rgste[0]; }
inline int PlyOfSte(const CON* pcon, const STE* pste) {
    return static_cast<int>(pste - &pcon->rgste[0]);
}
inline int CcmOfSte(const STE* pste) {
    return static_cast<int>((pste + 1)->pcmFirst - pste->pcmFirst);
}
// The square of the king of colour co (always slot 0 of its list).
inline int IsqKing(const CON* pcon, int co) { return pcon->rgpi[co][0].isq; }

// Notation record of a move.
struct SAN {
    std::int32_t isqFrom;
    std::int32_t isqTo;
    std::uint32_t cmf;
    std::int32_t sanf;
    std::int32_t pc;  // kind of the moving piece before the move
};
inline constexpr int sanfFILE = 1, sanfRANK = 2, sanfCHECK = 4, sanfMATE = 8;

// Random keys (makemove): by kind, colour and square; by the file of the
// en-passant square; by the castling rights (one more key is drawn than
// there are values of the rights, and never used).
inline constexpr int chashkCF = cfALL + 2;
extern HASHK rghashkPc[cpcKINDS][2][csqBOARD];
extern HASHK rghashkEp[cfileBOARD];
extern HASHK rghashkCf[chashkCF];
inline constexpr HASHK hashkSIDE = 0x21D420B884CD6731ULL;
// Castling rights that survive a move from or to each square.
extern const std::array<std::int32_t, csqBOARD> rgcfMask;

// initcon
int FInitCon(CON* pcon, const char* szFen);
void VFixSte(CON* pcon);
// Sets pconTo's position (board, piece lists, their views and the root
// entry; not the game record) to pconFrom's, which stands at its root.
void VCopyPosition(CON* pconTo, const CON* pconFrom);

// attack: the attack tables, and the attack test (position/legal.h) for
// callers outside the hot code
void VInitAttackData();
int FAttacked(const CON* pcon, int isq, int co);
inline bool FInCheck(const CON* pcon, int co) {
    return FAttacked(pcon, IsqKing(pcon, co), co ^ 1) != 0;
}

// gen
void VGenMoves(CON* pcon, STE* pste, int fCapturesOnly);
void VGenAllMovesNoted(CON* pcon, STE* pste, GENNOTE* pgnote);  // VGenMoves(.., 0)
void VGenLegalMoves(CON* pcon, STE* pste);

// makemove
void VInitHashk();
void VMakeMove(CON* pcon, STE* pste, const CM* pcm);
void VUnmakeMove(CON* pcon, STE* pste, const CM* pcm);
HASHK HashkFull(CON* pcon, STE* pste);

// engine (notation, game moves, game end)
void VCmToSz(const CM* pcm, char* sz);  // at most 6 bytes
void VCmToSan(CON* pcon, STE* pste, const CM* pcm, SAN* psan);
void VSanToSz(const SAN* psan, char* sz);  // at most 8 bytes
int FAdvance(CON* pcon, const char* szMove);
void VDrawCheck(CON* pcon);
void VMates(int coWin);
void VStalemate(int co);

// validate: 1 when board, lists, keys and material sums of the entry agree
// with each other (rebuilt from scratch). For tests and debugging.
int FPositionOk(const CON* pcon, const STE* pste);
