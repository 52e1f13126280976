// Entry of every build of the CPU benchmark (cmake/cpubuilds.cmake).
#include "runcontrol.h"
#include "tarnel.h"

int main(int argc, char** argv) {
    programstart();
    return tarnelmain(argc, argv);
}
