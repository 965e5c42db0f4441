// engine.cpp (position): move text in coordinate form and SAN, game moves,
// and the detection of game ends and draws by rule.
#include <cstdio>

#include "frontend/prot_i.h"
#include "position/legal.h"
#include "position/makemove.h"
#include "position/position.h"
#include "position/tables.h"

namespace {

// A position that has occurred this many times before is a draw by repetition.
constexpr int csameDRAW = 2;

// FileIsq and RankIsq count from 0, so file 4 gives 'e' and rank 3 gives '4'.
inline char ChFile(int isq) { return static_cast<char>('a' + FileIsq(isq)); }
inline char ChRank(int isq) { return static_cast<char>('1' + RankIsq(isq)); }

// The first bishop still on the board in a list, or null.
const PI* PpiFirstBishop(const CON* pcon, int co) {
    for (int ipi = 0; ipi < pcon->rgcpi[co]; ipi++) {
        const PI* ppi = &pcon->rgpi[co][ipi];
        if (!ppi->fCaptured && ppi->pc == pcBISHOP)
            return ppi;
    }
    return nullptr;
}

}  // namespace

// Writes at most five characters and the closing zero, so sz needs room for six: a quiet king's
// pawn move gives "e2e4", a promotion to a queen "e7e8q".
void VCmToSz(const CM* pcm, char* sz) {
    sz[0] = ChFile(pcm->isqFrom);
    sz[1] = ChRank(pcm->isqFrom);
    sz[2] = ChFile(pcm->isqTo);
    sz[3] = ChRank(pcm->isqTo);
    int ich = 4;
    if (const int pc = pcm->cmf & cmfPROMOTE)
        sz[ich++] = szPieceLetters[cpcKINDS + pc];  // the lower-case letter
    sz[ich] = '\0';
}

// The move must not have been made yet, and the list of pste must already be generated, since
// rivals are looked for there. Both trial moves are taken back, but a checking move overwrites the
// move stack behind that list.
void VCmToSan(CON* pcon, STE* pste, const CM* pcm, SAN* psan) {
    const int co = pste->co;
    psan->sanf = 0;
    psan->pc = pcon->rgsq[pcm->isqFrom].ppi->pc;
    psan->isqFrom = pcm->isqFrom;
    psan->isqTo = pcm->isqTo;
    psan->cmf = pcm->cmf;

    // Disambiguation against legal rivals of the same kind.
    bool fRival = false;
    for (const CM* pcmT = pste->pcmFirst; pcmT < (pste + 1)->pcmFirst; pcmT++) {
        // Skipping moves from the same square also keeps the four promotions of one pawn from
        // counting as each other's rivals.
        if (pcmT->isqTo != pcm->isqTo || pcmT->isqFrom == pcm->isqFrom ||
            pcon->rgsq[pcmT->isqFrom].ppi->pc != psan->pc)
            continue;
        // The list may be pseudo-legal, so each rival is played: a pinned knight that cannot
        // really move must not force a longer text.
        VMakeMoveInline(pcon, pste, pcmT);
        const bool fIllegal = FAttackedNow(pcon, IsqKing(pcon, co), co ^ 1);
        VUnmakeMoveInline(pcon, pste, pcmT);
        if (fIllegal)
            continue;
        // A shared rank is told apart by the file, a shared file by the rank. Several rivals can
        // set both flags, which gives texts like "Qa1b2".
        if (RankIsq(pcmT->isqFrom) == RankIsq(pcm->isqFrom))
            psan->sanf |= sanfFILE;
        if (FileIsq(pcmT->isqFrom) == FileIsq(pcm->isqFrom))
            psan->sanf |= sanfRANK;
        fRival = true;
    }
    // A rival that shares neither, such as knights on b1 and f3 both reaching d2, is settled by
    // the file: "Nbd2".
    if (fRival && (psan->sanf & (sanfFILE | sanfRANK)) == 0)
        psan->sanf |= sanfFILE;

    // Check and mate.
    VMakeMoveInline(pcon, pste, pcm);
    if (FAttackedNow(pcon, IsqKing(pcon, co ^ 1), co)) {
        psan->sanf |= sanfCHECK;
        (pste + 1)->fInCheck = 1;
        // fInCheck is set first because the generator reads it to leave out castling. An empty
        // list, where both list starts coincide, then means mate.
        VGenLegalMoves(pcon, pste + 1);
        if ((pste + 2)->pcmFirst == (pste + 1)->pcmFirst)
            psan->sanf |= sanfMATE;
    }
    VUnmakeMoveInline(pcon, pste, pcm);
}

void VSanToSz(const SAN* psan, char* sz) {
    int ich = 0;
    if (psan->cmf & cmfCASTLE) {
        const bool fShort = psan->isqTo == isqG1 || psan->isqTo == isqG8;
        for (const char* pch = fShort ? "O-O" : "O-O-O"; *pch != '\0'; pch++)
            sz[ich++] = *pch;
    } else if (psan->pc != pcPAWN) {
        sz[ich++] = szPieceLetters[psan->pc];
        if (psan->sanf & sanfFILE)
            sz[ich++] = ChFile(psan->isqFrom);
        if (psan->sanf & sanfRANK)
            sz[ich++] = ChRank(psan->isqFrom);
        if (psan->cmf & cmfCAPTURE)
            sz[ich++] = 'x';
        sz[ich++] = ChFile(psan->isqTo);
        sz[ich++] = ChRank(psan->isqTo);
    } else {
        // Pawns ignore the disambiguation flags: a capture always names the file it came from, as
        // in "exd5", en passant included.
        if (psan->cmf & cmfCAPTURE) {
            sz[ich++] = ChFile(psan->isqFrom);
            sz[ich++] = 'x';
            sz[ich++] = ChFile(psan->isqTo);
        } else {
            sz[ich++] = ChFile(psan->isqTo);
        }
        sz[ich++] = ChRank(psan->isqTo);
    }
    if (const int pc = psan->cmf & cmfPROMOTE) {
        sz[ich++] = '=';
        sz[ich++] = szPieceLetters[pc];
    }
    // Mate is tested first because a mating move carries the check flag too.
    if (psan->sanf & sanfMATE)
        sz[ich++] = '#';
    else if (psan->sanf & sanfCHECK)
        sz[ich++] = '+';
    sz[ich] = '\0';
}

// Plays szMove on the root position and records it. Returns 0, with the position and record
// unchanged, when the record is full or no legal move has exactly this text.
int FAdvance(CON* pcon, const char* szMove) {
    GAME& game = pcon->game;
    if (game.ccm >= ccmGAME)
        return 0;  // the record is full: no further game move
    STE* pste = &pcon->rgste[0];
    VGenLegalMoves(pcon, pste);
    const CM* pcmFound = nullptr;
    char sz[8];
    for (const CM* pcm = pste->pcmFirst; pcm < (pste + 1)->pcmFirst; pcm++) {
        VCmToSz(pcm, sz);
        int ich = 0;
        while (sz[ich] != '\0' && sz[ich] == szMove[ich])
            ich++;
        // Both texts must end together, so "e7e8" does not match "e7e8q".
        if (sz[ich] == '\0' && szMove[ich] == '\0') {
            pcmFound = pcm;
            break;
        }
    }
    if (pcmFound == nullptr)
        return 0;
    const CM cm = *pcmFound;
    VMakeMoveInline(pcon, pste, &cm);
    // Entry 1 becomes the new root, so game moves do not use up the state stack. From here pste,
    // still pointing at entry 0, describes the position after the move.
    pcon->rgste[0] = pcon->rgste[1];
    VSqueezeList(pcon, coWHITE);
    VSqueezeList(pcon, coBLACK);
    // The copied entry still carries the list start of entry 1; this resets it, the check flag and
    // the sides of the later entries.
    VFixSte(pcon);
    game.argcm[game.ccm] = cm;
    game.ccm++;
    // Keys run one ahead of moves: index 0 is the set-up position, and the first move is argcm[0]
    // with its keys at index 1.
    game.arghashk[game.ccm] = pste->hashk;
    game.arghashkFull[game.ccm] = HashkFull(pcon, pste);
    return 1;
}

// Sends one result at most: the tests run in order and the first that holds ends the check.
void VDrawCheck(CON* pcon) {
    const STE* pste = &pcon->rgste[0];
    if (pste->valPawnUs == 0 && pste->valPawnThem == 0) {
        const VAL valUs = pste->valMatUs;
        const VAL valThem = pste->valMatThem;
        // Bare kings, or a lone minor piece (knights and bishops weigh the
        // same); and bishops against each other on squares of one colour.
        const VAL valMinor = rgvalMat[pcBISHOP];
        bool fDraw = (valUs == 0 && (valThem == 0 || valThem == valMinor)) ||
                     (valUs == valMinor && valThem == 0);
        if (!fDraw && valUs == valMinor && valThem == valMinor) {
            const PI* ppiW = PpiFirstBishop(pcon, coWHITE);
            const PI* ppiB = PpiFirstBishop(pcon, coBLACK);
            // Equal parity of file plus rank means equal colour: c1 gives 2 + 0 and f8 gives 5 +
            // 7, both even, so a draw; c8 gives 2 + 7, odd. A knight on either side leaves a null
            // pointer and no draw.
            fDraw = ppiW != nullptr && ppiB != nullptr &&
                    ((FileIsq(ppiW->isq) + RankIsq(ppiW->isq)) & 1) ==
                        ((FileIsq(ppiB->isq) + RankIsq(ppiB->isq)) & 1);
        }
        if (fDraw) {
            VPrSendResult("1/2-1/2", "Insufficient material");
            return;
        }
    }
    if (pste->plyFifty >= plyFIFTY) {
        VPrSendResult("1/2-1/2", "Draw by 50-move rule");
        return;
    }
    const GAME& game = pcon->game;
    if (game.ccm >= 1) {
        const HASHK hashk = game.arghashkFull[game.ccm];
        int cSame = 0;
        // The current position, at index ccm, is left out of the count, so two earlier matches
        // make this its third occurrence.
        for (int i = 0; i < game.ccm; i++)
            if (game.arghashkFull[i] == hashk)
                cSame++;
        if (cSame >= csameDRAW)
            VPrSendResult("1/2-1/2", "Draw by repetition");
    }
}

void VMates(int coWin) {
    char szResult[16];
    char szReason[32];
    // White is 0 and Black 1, so a win for White prints "1-0" and one for Black "0-1".
    std::snprintf(szResult, sizeof szResult, "%d-%d", coWin ^ 1, coWin);
    std::snprintf(szReason, sizeof szReason, "%s mates", coWin == coWHITE ? "White" : "Black");
    VPrSendResult(szResult, szReason);
}

void VStalemate(int) { VPrSendResult("1/2-1/2", "Stalemate"); }
