/* Counts the frames drawn on an X display's root window for a number of seconds, from DAMAGE
 * events: damage that arrives within a few milliseconds of earlier damage belongs to the same
 * frame (a frame may reach the server as several rectangles). Prints "frames N seconds S".
 * With a second argument "area" it asks for every damaged rectangle as it comes and adds
 * "rectangles R area A": the mean rectangles a frame and the mean share of the screen they
 * cover (overlaps counted twice), which is what the server was sent to draw. That costs the
 * server more events, so the CPU of such a run is not compared with others. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    const double sameFrame = 0.008;
    const int area = argc > 2 && strcmp(argv[2], "area") == 0;
    Display* display = XOpenDisplay(NULL);
    int eventBase, errorBase;
    if (display == NULL || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        fprintf(stderr, "frame_counter: no display with DAMAGE\n");
        return 1;
    }
    Damage damage = XDamageCreate(display, DefaultRootWindow(display),
                                  area ? XDamageReportRawRectangles : XDamageReportNonEmpty);
    const double screen = (double)DisplayWidth(display, DefaultScreen(display)) *
                          DisplayHeight(display, DefaultScreen(display));
    double covered = 0.0;
    long rectangles = 0;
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
                if (area) {
                    const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
                    covered += (double)notify->area.width * notify->area.height / screen;
                    ++rectangles;
                } else {
                    XDamageSubtract(display, damage, None, None);
                }
            }
        }
        XFlush(display);
        poll(&connection, 1, 2);
    }
    printf("frames %ld seconds %.3f", frames, seconds);
    if (area) {
        printf(" rectangles %.2f area %.4f", frames ? (double)rectangles / frames : 0.0,
               frames ? covered / frames : 0.0);
    }
    printf("\n");
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
