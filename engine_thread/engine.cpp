// engine.cpp (engine_thread): taking a game move back. The game keeps no
// history but its record, so undo sets the start FEN up again and replays
// every recorded move but the last.
#include "engine_thread/ethread.h"
#include "position/position.h"

void VUndoMove(CON* pcon) {
    // The replay rewrites the record; work from a copy (static: it is large,
    // and only the engine thread takes moves back).
    static GAME gameCopy;
    gameCopy = pcon->game;
    if (gameCopy.ccm == 0)
        return;
    FInitCon(pcon, gameCopy.szFen);
    char szMove[8];
    for (int icm = 0; icm < gameCopy.ccm - 1; icm++) {
        VCmToSz(&gameCopy.argcm[icm], szMove);
        FAdvance(pcon, szMove);
    }
}
