// Entry of quorv, the CPU benchmark whose loops the OpenMP runtime divides.
#include "quorv.h"

int main(int argc, char** argv) { return quorvmain(argc, argv); }
