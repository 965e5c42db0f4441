// initcon.cpp: placeholder until its code lands.
#include "position/position.h"

CON conMain;
