// book.cpp: placeholder until its code lands.
