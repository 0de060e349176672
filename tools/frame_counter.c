/* Counts the frames drawn on an X display's root window for a number of seconds, from DAMAGE
 * events: damage that arrives within a few milliseconds of earlier damage belongs to the same
 * frame (a frame may reach the server as several rectangles). Prints "frames N seconds S". */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    const double sameFrame = 0.008;
    Display* display = XOpenDisplay(NULL);
    int eventBase, errorBase;
    if (display == NULL || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        fprintf(stderr, "frame_counter: no display with DAMAGE\n");
        return 1;
    }
    Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    /* Whatever the root holds already is not a frame. */
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    const double end = Now() + seconds;
    double lastDamage = -1.0;
    long frames = 0;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (Now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                const double at = Now();
                if (lastDamage < 0 || at - lastDamage > sameFrame) {
                    ++frames;
                }
                lastDamage = at;
                XDamageSubtract(display, damage, None, None);
            }
        }
        XFlush(display);
        poll(&connection, 1, 2);
    }
    printf("frames %ld seconds %.3f\n", frames, seconds);
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
