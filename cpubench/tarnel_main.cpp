// Entry of the CPU benchmark builds (tarnel-sse, kestrel, kestrel-256, kestrel-512, tarnel-sse1, tarnel-i87).
#include "runcontrol.h"
#include "tarnel.h"

int main(int argc, char** argv) {
    programstart();
    return tarnelmain(argc, argv);
}
