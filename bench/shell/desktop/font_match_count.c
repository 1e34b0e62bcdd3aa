// Counts a process's font-matching requests to fontconfig (FcFontMatch, FcFontSort,
// FcFontSetMatch, FcFontSetSort), loaded with LD_PRELOAD into the window and the web
// processes it starts. Each process keeps its count in a file of its own,
// $TOMELIQ_FONT_COUNT_DIR/<pid>, mapped into memory: a request costs an increment, no write.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef struct _FcConfig FcConfig;
typedef struct _FcPattern FcPattern;
typedef struct _FcFontSet FcFontSet;
typedef struct _FcCharSet FcCharSet;
typedef int FcBool;
typedef int FcResult;

static uint64_t* counter;
static pid_t counterPid;

static void count(void) {
  const pid_t pid = getpid();
  if (counter == NULL || counterPid != pid) {
    const char* dir = getenv("TOMELIQ_FONT_COUNT_DIR");
    if (dir == NULL) return;
    char path[4096];
    snprintf(path, sizeof path, "%s/%d", dir, (int)pid);
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
      mapped = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (mapped == MAP_FAILED) return;
    counter = mapped;
    counterPid = pid;
  }
  __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

// Through an integer: ISO C has no cast from an object pointer to a function pointer.
#define NEXT(name) ((name##_fn)(uintptr_t)dlsym(RTLD_NEXT, #name))

typedef FcPattern* (*FcFontMatch_fn)(FcConfig*, FcPattern*, FcResult*);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result) {
  count();
  return NEXT(FcFontMatch)(config, p, result);
}

typedef FcFontSet* (*FcFontSort_fn)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*);
FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet** csp, FcResult* result) {
  count();
  return NEXT(FcFontSort)(config, p, trim, csp, result);
}

typedef FcPattern* (*FcFontSetMatch_fn)(FcConfig*, FcFontSet**, int, FcPattern*, FcResult*);
FcPattern* FcFontSetMatch(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p, FcResult* result) {
  count();
  return NEXT(FcFontSetMatch)(config, sets, nsets, p, result);
}

typedef FcFontSet* (*FcFontSetSort_fn)(FcConfig*, FcFontSet**, int, FcPattern*, FcBool, FcCharSet**, FcResult*);
FcFontSet* FcFontSetSort(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p, FcBool trim, FcCharSet** csp,
                         FcResult* result) {
  count();
  return NEXT(FcFontSetSort)(config, sets, nsets, p, trim, csp, result);
}
