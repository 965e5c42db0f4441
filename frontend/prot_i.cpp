// prot_i.cpp: placeholder until its code lands.
