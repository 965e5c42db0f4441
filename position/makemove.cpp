// makemove.cpp: placeholder until its code lands.
