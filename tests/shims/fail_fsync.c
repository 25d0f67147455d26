// Preloaded into the program (LD_PRELOAD) to play a disk that loses writes:
// while LUMIGLOW_FAIL_FSYNC is set and not empty, fsync and fdatasync fail with
// EIO; otherwise they are the C library's own. The variable is read on every
// call, so a test may turn the failure on and off.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>

typedef int (*SyncFunction)(int);

static SyncFunction real_fsync;
static SyncFunction real_fdatasync;

__attribute__((constructor)) static void FindRealFunctions(void) {
  real_fsync = (SyncFunction)dlsym(RTLD_NEXT, "fsync");
  real_fdatasync = (SyncFunction)dlsym(RTLD_NEXT, "fdatasync");
}

static int Failing(void) {
  const char* value = getenv("LUMIGLOW_FAIL_FSYNC");
  return value != NULL && value[0] != '\0';
}

static int Sync(SyncFunction real, int fd) {
  if (Failing()) {
    errno = EIO;
    return -1;
  }
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}

int fsync(int fd) {
  return Sync(real_fsync, fd);
}

int fdatasync(int fd) {
  return Sync(real_fdatasync, fd);
}
