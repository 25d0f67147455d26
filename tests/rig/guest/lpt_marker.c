// Writes a pattern to the first parallel port's data lines, so the host can
// tell in the emulator's log of port writes where the program's own begin.
//
// lpt_marker [DEVICE]
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/dev/parport0";
  const int fd = open(path, O_RDWR);
  if (fd < 0 || ioctl(fd, PPCLAIM) != 0) {
    perror(path);
    return 1;
  }
  static const unsigned char kPattern[] = {0xa5, 0x5a, 0xc3, 0x3c};
  for (unsigned i = 0; i < sizeof kPattern; ++i) {
    unsigned char value = kPattern[i];
    if (ioctl(fd, PPWDATA, &value) != 0) {
      perror("PPWDATA");
      return 1;
    }
  }
  ioctl(fd, PPRELEASE);
  close(fd);
  return 0;
}
