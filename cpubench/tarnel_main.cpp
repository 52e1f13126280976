// Entry of the four CPU benchmark builds.
#include "runcontrol.h"
#include "tarnel.h"

int main(int argc, char** argv) {
    programstart();
    return tarnelmain(argc, argv);
}
