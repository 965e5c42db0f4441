// winlayer.cpp: placeholder until its code lands.
