// ethread.cpp: placeholder until its code lands.
