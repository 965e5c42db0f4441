// main.cpp: the process entry.
#include "frontend/winboard.h"

int main(int argc, char** argv) { return MainWinboard(argc, argv); }
