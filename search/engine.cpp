// engine.cpp: placeholder until its code lands.
