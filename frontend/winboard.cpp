// winboard.cpp: placeholder until its code lands.
