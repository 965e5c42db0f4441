// engine.cpp (engine_thread): taking game moves back. The game keeps no
// history but its record, so undo sets the start FEN up again and replays
// every recorded move but the last (or but the last few).
#include "engine_thread/ethread.h"
#include "position/position.h"

void VTruncateGame(CON* pcon, int ccmKeep) {
    // The replay rewrites the record; work from a copy (static: it is large,
    // and only the engine thread takes moves back).
    static GAME gameCopy;
    if (ccmKeep < 0 || ccmKeep >= pcon->game.ccm)
        return;
    gameCopy = pcon->game;
    FInitCon(pcon, gameCopy.szFen);
    char szMove[8];
    for (int icm = 0; icm < ccmKeep; icm++) {
        VCmToSz(&gameCopy.argcm[icm], szMove);
        FAdvance(pcon, szMove);
    }
}

void VUndoMove(CON* pcon) { VTruncateGame(pcon, pcon->game.ccm - 1); }
