/* Watches an X display for the race's last line: the flood ends with a line
 * whose text is red on red, which every client draws as a red block (solid at
 * least above and below the letters, which an outline may show), and nothing
 * else on the screen is one. Polls the whole screen every 40 ms (shared
 * memory when the server offers it) and prints the CLOCK_MONOTONIC time of the
 * first poll that shows the block, or "timeout".
 *
 *   screen_watch SECONDS        (the display from $DISPLAY)
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { poll_ms = 40, min_width = 60, min_height = 2 };

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int is_red(unsigned long pixel)
{
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r >= 150 && g <= 80 && b <= 80;
}

static unsigned long pixel_at(XImage *image, int x, int y)
{
    if (image->bits_per_pixel == 32)
        return ((const unsigned int *)(image->data + (long)y * image->bytes_per_line))[x] & 0xFFFFFFu;
    return XGetPixel(image, x, y);
}

/* A solid block of one red pixel value, at least min_width by min_height. */
static int has_block(XImage *image)
{
    for (int y = 0; y + min_height <= image->height; ++y) {
        int run = 0;
        unsigned long last = 0;
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = pixel_at(image, x, y);
            run = (is_red(p) && (run == 0 || p == last)) ? run + 1 : (is_red(p) ? 1 : 0);
            last = p;
            if (run < min_width) continue;
            const int left = x - min_width + 1;
            int solid = 1;
            for (int dy = 1; dy < min_height && solid; ++dy)
                for (int dx = 0; dx < min_width && solid; dx += 4)
                    solid = pixel_at(image, left + dx, y + dy) == p;
            if (solid) return 1;
        }
    }
    return 0;
}

int main(int argc, char **argv)
{
    const double limit = argc > 1 ? atof(argv[1]) : 120.0;
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "screen_watch: no display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);

    XShmSegmentInfo shm = {0};
    XImage *shared = NULL;
    if (XShmQueryExtension(display)) {
        shared = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                 NULL, &shm, width, height);
        if (shared) {
            shm.shmid = shmget(IPC_PRIVATE, (size_t)shared->bytes_per_line * shared->height, IPC_CREAT | 0600);
            shm.shmaddr = shared->data = shmat(shm.shmid, NULL, 0);
            shm.readOnly = False;
            if (shm.shmid < 0 || shm.shmaddr == (void *)-1 || !XShmAttach(display, &shm)) shared = NULL;
            shmctl(shm.shmid, IPC_RMID, NULL);
        }
    }

    const double start = now();
    while (now() - start < limit) {
        const double taken = now();
        int seen;
        if (shared) {
            seen = XShmGetImage(display, root, shared, 0, 0, AllPlanes) && has_block(shared);
        } else {
            XImage *image = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
            seen = image && has_block(image);
            if (image) XDestroyImage(image);
        }
        if (seen) {
            printf("%.6f\n", taken);
            return 0;
        }
        const double left = poll_ms / 1000.0 - (now() - taken);
        if (left > 0) {
            struct timespec pause = {0, (long)(left * 1e9)};
            nanosleep(&pause, NULL);
        }
    }
    printf("timeout\n");
    return 1;
}
