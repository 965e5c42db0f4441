// attack.cpp: placeholder until its code lands.
