// search.cpp: placeholder until its code lands.
