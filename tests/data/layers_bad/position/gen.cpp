// Reaches up into the search: not allowed.
#include "position/position.h"
#include "search/search.h"
