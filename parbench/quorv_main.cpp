// Entry of quorv, the CPU benchmark whose loops the OpenMP runtime divides.
#include "quorv.h"
#include "runcontrol.h"

int main(int argc, char** argv) {
    programstart();
    return quorvmain(argc, argv);
}
