// rep.h: the search's repetition table: position keys of the current line
// and of the game positions that occurred twice, open addressing with linear
// probing from key & 2047; 0 marks an empty slot. Keys leave in the reverse
// order of their entry, so clearing a slot never cuts another key's chain.
// At least one slot always stays empty, so every probe ends.
#pragma once

#include "frontend/prot_i.h"
#include "position/position.h"

inline bool FRepFind(const CON* pcon, HASHK hashk) {
    for (unsigned i = hashk & (chashkREP - 1);; i = (i + 1) & (chashkREP - 1)) {
        const HASHK hashkSlot = pcon->rghashkRep[i];
        if (hashkSlot == hashk)
            return true;
        if (hashkSlot == 0)
            return false;
    }
}

// Enters a key at the first empty slot; false when the table is too full.
inline bool FRepInsert(CON* pcon, HASHK hashk) {
    // 0 marks an empty slot and cannot be entered; the count stays in range.
    AssertDebug(hashk != 0);
    AssertDebug(pcon->crepUsed >= 0 && pcon->crepUsed < chashkREP);
    if (pcon->crepUsed >= chashkREP - 1)
        return false;
    unsigned i = hashk & (chashkREP - 1);
    while (pcon->rghashkRep[i] != 0)
        i = (i + 1) & (chashkREP - 1);
    pcon->rghashkRep[i] = hashk;
    pcon->crepUsed++;
    return true;
}

// Clears the first slot holding the key (which must be there).
inline void VRepRemove(CON* pcon, HASHK hashk) {
    AssertDebug(pcon->crepUsed > 0);
    unsigned i = hashk & (chashkREP - 1);
    while (pcon->rghashkRep[i] != hashk)
        i = (i + 1) & (chashkREP - 1);
    pcon->rghashkRep[i] = 0;
    pcon->crepUsed--;
}

// Empties the table.
void VRepClear(CON* pcon);
