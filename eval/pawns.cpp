// pawns.cpp: placeholder until its code lands.
