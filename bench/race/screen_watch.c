/* Watches an X display for the race's last line and for the screen to settle.
 * The flood ends with a line whose text is red on red, which every client
 * draws as a red block (solid at least above and below the letters, which an
 * outline may show), and nothing else on the screen is one. Polls the whole
 * screen every 40 ms (shared memory when the server offers it) and prints two
 * CLOCK_MONOTONIC times: the first poll that showed the block, and the poll
 * that showed the screen's last change before it held still for the quiet
 * time, the block included. A change no wider than a text caret (a blinking
 * caret) does not count; anything wider does, wherever on the screen it is
 * (a blinking icon, a scroll bar drawn late). Prints "timeout" when the
 * block did not come, or the screen did not settle, within the limit.
 *
 *   screen_watch SECONDS [QUIET_SECONDS]     (the display from $DISPLAY;
 *                                             quiet time 2 s by default)
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { poll_ms = 40, min_width = 60, min_height = 2, caret_width = 3 };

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

/* Whether the pixels that differ from the previous poll span more columns
 * than a caret. The previous poll's pixels are kept row by row. */
static int changed_wider_than_caret(XImage *image, unsigned char *previous)
{
    const size_t row_bytes = (size_t)image->bytes_per_line;
    const int bytes_per_pixel = image->bits_per_pixel / 8 > 0 ? image->bits_per_pixel / 8 : 1;
    int left = image->width, right = -1;
    for (int y = 0; y < image->height; ++y) {
        const unsigned char *row = (const unsigned char *)image->data + (size_t)y * row_bytes;
        const unsigned char *old = previous + (size_t)y * row_bytes;
        if (memcmp(row, old, row_bytes) == 0) continue;
        for (int x = 0; x < image->width; ++x) {
            if (memcmp(row + (size_t)x * bytes_per_pixel, old + (size_t)x * bytes_per_pixel, bytes_per_pixel) == 0)
                continue;
            if (x < left) left = x;
            if (x > right) right = x;
        }
        if (right - left + 1 > caret_width) return 1;
    }
    return right - left + 1 > caret_width;
}

int main(int argc, char **argv)
{
    const double limit = argc > 1 ? atof(argv[1]) : 120.0;
    const double quiet = argc > 2 ? atof(argv[2]) : 2.0;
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

    unsigned char *previous = NULL;
    size_t previous_size = 0;
    double block = 0, last_change = 0;
    const double start = now();
    while (now() - start < limit) {
        const double taken = now();
        XImage *image = NULL;
        if (shared) {
            if (XShmGetImage(display, root, shared, 0, 0, AllPlanes)) image = shared;
        } else {
            image = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
        }
        if (image) {
            const size_t size = (size_t)image->bytes_per_line * image->height;
            if (previous && previous_size == size && changed_wider_than_caret(image, previous)) last_change = taken;
            if (!block && has_block(image)) block = last_change = taken;
            if (previous_size != size) {
                free(previous);
                previous = malloc(size);
                previous_size = previous ? size : 0;
            }
            if (previous) memcpy(previous, image->data, size);
            if (image != shared) XDestroyImage(image);
        }
        if (block && taken - last_change >= quiet) {
            printf("%.6f %.6f\n", block, last_change);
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
