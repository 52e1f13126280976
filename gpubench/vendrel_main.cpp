// Entry of the GPU benchmark builds.
#include "vendrel.h"

int main(int argc, char** argv) { return vendrelmain(argc, argv); }
