// engine.cpp (frontend): engine start-up; a minimal form until the chess
// machinery lands.
#include "frontend/engine.h"

#include "position/position.h"

CON* PconInitEngine(int, char**) { return &conMain; }
void VUsage(int, char**) {}
