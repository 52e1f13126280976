// sysinfo: prints the system-information block and waits for a key.
#include <cstdio>

#include "console.h"
#include "hostinfo.h"

int main() {
    hostinfo();
    for (int i = 0; i <= 8; i++) printf("%s\n", infolines[i]);
    printf(" \n Press a key\n ");
    waitkey();
    return 0;
}
