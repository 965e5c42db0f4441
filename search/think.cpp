// think.cpp: placeholder until its code lands.
