// hash.cpp: placeholder until its code lands.
