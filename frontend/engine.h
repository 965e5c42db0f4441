// engine.h (frontend): engine start-up, command-line options and settings.
// The start-up entry itself, PconInitEngine, is declared with the protocol
// layer (prot_i.h), through which the engine thread reaches it.
#pragma once

#include "frontend/prot_i.h"

void VUsage(int argc, char** argv);
