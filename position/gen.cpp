// gen.cpp: placeholder until its code lands.
