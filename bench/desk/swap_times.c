/* Preloaded into a program (LD_PRELOAD) to time its frames from outside: every SDL_GL_SwapWindow
 * is noted with the monotonic clock, and at exit the times are written to $WRENDAL_SWAP_TIMES, one
 * line of nanoseconds per swap. The program itself is not changed, so what it draws stays the same. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*swap_fn)(void*);

static int64_t* times;
static size_t count, room;

void SDL_GL_SwapWindow(void* window) {
  static swap_fn real;
  if (!real) real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  if (count == room) {
    size_t more = room ? room * 2 : 4096;
    int64_t* grown = realloc(times, more * sizeof *times);
    if (!grown) return; /* out of memory: the rest goes unnoted rather than crashing the game */
    times = grown;
    room = more;
  }
  times[count++] = (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

__attribute__((destructor)) static void write_times(void) {
  const char* path = getenv("WRENDAL_SWAP_TIMES");
  if (!path || !*path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  for (size_t i = 0; i < count; ++i) fprintf(f, "%lld\n", (long long)times[i]);
  fclose(f);
}
