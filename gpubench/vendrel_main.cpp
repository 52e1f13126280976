// Entry of the GPU benchmark builds.
#include "runcontrol.h"
#include "vendrel.h"

int main(int argc, char** argv) {
    programstart();
    return vendrelmain(argc, argv);
}
