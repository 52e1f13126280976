// Entry of the four CPU benchmark builds.
#include "tarnel.h"

int main(int argc, char** argv) { return tarnelmain(argc, argv); }
