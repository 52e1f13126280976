// A stand-in kestrel.exe for the Windows avxstart tests: prints the
// arguments it was given, one per line, and exits with status 7.
#include <cstdio>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) printf("arg %d: %s\n", i, argv[i]);
    return 7;
}
