// eval.cpp: placeholder until its code lands.
