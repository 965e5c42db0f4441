// Reaches past the boundary into the front end: not allowed.
#include "frontend/prot_i.h"
#include "frontend/winboard.h"
