// prot_e.cpp: engine-side protocol routines (start-up entry only, for now).
#include "engine_thread/ethread.h"
#include "frontend/engine.h"
#include "position/position.h"

void* PvPrEngineInit(int argc, char** argv) { return PconInitEngine(argc, argv); }

void VPrAbort(CON* pcon) { pcon->fAbort = 1; }
