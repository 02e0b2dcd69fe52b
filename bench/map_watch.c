// Started by desktop_figures.sh before a program it times: prints "ready" once it listens, then the
// wall-clock moment the X server maps the first top-level window of anyone, and exits. The same
// moment for every program measured, whatever toolkit it draws with, and no polling beside it.
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_watch: cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // tooltips and menus are override-redirect; a program's window is not
            if (event.type != MapNotify || event.xmap.override_redirect) continue;
            struct timespec t;
            clock_gettime(CLOCK_REALTIME, &t);
            printf("%.6f\n", (double)t.tv_sec + (double)t.tv_nsec / 1e9);
            return 0;
        }
        // nothing mapped within a minute: the program never showed a window
        if (poll(&fd, 1, 60000) <= 0) return 2;
    }
}
