// Preloaded into the game by desktop_figures.sh, so every build is measured the same way,
// including builds without --frame-stats: frame times between the main loop's input polls, the
// moment the first frame is shown, and the peak resident memory at exit.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static FILE* Open(const char* suffix) {
    const char* prefix = getenv("VAULTS_PROBE_OUT");
    if (!prefix || !*prefix) return NULL;
    char path[4096];
    snprintf(path, sizeof path, "%s.%s", prefix, suffix);
    return fopen(path, "w");
}

static FILE* frames;
static double lastPoll = -1;
static int pollWasEmpty = 1;
static int shown;

// The first poll of a frame follows one that found the queue empty.
int SDL_PollEvent(void* event) {
    static int (*real)(void*);
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (pollWasEmpty) {
        const double t = Now(CLOCK_MONOTONIC);
        if (!frames) frames = Open("frames");
        if (lastPoll >= 0 && frames) fprintf(frames, "%.3f\n", (t - lastPoll) * 1000);
        lastPoll = t;
    }
    const int r = real(event);
    pollWasEmpty = r == 0;
    return r;
}

static void Shown(void) {
    if (shown) return;
    shown = 1;
    FILE* f = Open("first");
    if (!f) return;
    fprintf(f, "%.6f\n", Now(CLOCK_REALTIME));
    fclose(f);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    Shown();
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int n) {
    static int (*real)(void*, const void*, int);
    if (!real) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    const int r = real(window, rects, n);
    Shown();
    return r;
}

__attribute__((destructor)) static void AtExit(void) {
    if (frames) fclose(frames);
    FILE* status = fopen("/proc/self/status", "r");
    FILE* out = Open("rss");
    char line[256];
    while (status && out && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0) fprintf(out, "%ld\n", strtol(line + 6, NULL, 10));
    if (status) fclose(status);
    if (out) fclose(out);
}
