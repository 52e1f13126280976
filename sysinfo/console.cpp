#include "console.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

void datetext(char out[26]) {
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    if (strftime(out, 26, "%a %b %e %H:%M:%S %Y\n", &local) == 0)
        snprintf(out, 26, "%-24s\n", "?");
}

void waitenter() {
    fflush(stdout);
    (void)getchar();
}

static termios savedterminal;
static volatile sig_atomic_t terminalraw = 0;

static void restoreterminal() {
    if (terminalraw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedterminal);
        terminalraw = 0;
    }
}

static void restoreonsignal(int sig) {
    restoreterminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void waitkey() {
    fflush(stdout);
    unsigned char c;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedterminal) != 0) {
        (void)!read(STDIN_FILENO, &c, 1);
        return;
    }
    struct sigaction sa = {}, oldint, oldterm, oldhup, oldquit;
    sa.sa_handler = restoreonsignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldint);
    sigaction(SIGTERM, &sa, &oldterm);
    sigaction(SIGHUP, &sa, &oldhup);
    sigaction(SIGQUIT, &sa, &oldquit);

    termios raw = savedterminal;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminalraw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    (void)!read(STDIN_FILENO, &c, 1);
    restoreterminal();

    sigaction(SIGINT, &oldint, nullptr);
    sigaction(SIGTERM, &oldterm, nullptr);
    sigaction(SIGHUP, &oldhup, nullptr);
    sigaction(SIGQUIT, &oldquit, nullptr);
}
