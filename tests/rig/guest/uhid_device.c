/*
 * Wraps the kernel's uhid character device for the guest helpers. A caller opens /dev/uhid once,
 * sends a create event, then waits for the matching hidraw node. After that it reads one event at
 * a time, and destroy and create can follow again on the same fd. Every step is written to the
 * device's log through log_line, each line stamped with monotonic microseconds. The fork of the
 * program under test lives here too, as does the check that notices its exit, so the device loops
 * can keep reading reports for a short drain window after it ends.
 */
#include "uhid_device.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Time since an unspecified start, so only differences and ordering within one boot mean anything;
   e.g. 2 s and 500000 ns give 2000500. */
int64_t monotonic_us(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

void log_line(FILE* log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  /* The stamp comes first so every line parses as time, then event name, then its words; the
     fflush below makes each line reach the file as soon as it is logged. */
  fprintf(log, "%lld ", (long long)monotonic_us());
  vfprintf(log, format, args);
  fputc('\n', log);
  fflush(log);
  va_end(args);
}

static int write_event(int fd, const struct uhid_event* event) {
  /* uhid takes exactly one whole struct per write, so a short write counts as a failure just like
     an error. */
  const ssize_t written = write(fd, event, sizeof *event);
  if (written != (ssize_t)sizeof *event) {
    fprintf(stderr, "uhid: write failed: %s\n", strerror(errno));
    return -1;
  }
  return 0;
}

int uhid_open(struct uhid_device* device) {
  /* O_CLOEXEC keeps this fd out of the program that start_program execs. */
  device->fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
  if (device->fd < 0) fprintf(stderr, "uhid: cannot open /dev/uhid: %s\n", strerror(errno));
  return device->fd;
}

int uhid_create(struct uhid_device* device) {
  struct uhid_event event;
  memset(&event, 0, sizeof event);
  event.type = UHID_CREATE2;
  snprintf((char*)event.u.create2.name, sizeof event.u.create2.name, "%s", device->name);
  snprintf((char*)event.u.create2.phys, sizeof event.u.create2.phys, "rig");
  /* rd_size is cut to 16 bits and rd_data gets descriptor_size bytes, so the descriptor must fit
     rd_data; name and phys are truncated by snprintf to their field sizes. */
  event.u.create2.rd_size = (uint16_t)device->descriptor_size;
  event.u.create2.bus = BUS_USB;
  event.u.create2.vendor = device->vendor;
  event.u.create2.product = device->product;
  memcpy(event.u.create2.rd_data, device->descriptor, device->descriptor_size);
  if (write_event(device->fd, &event) != 0) return -1;
  log_line(device->log, "create");
  return 0;
}

int uhid_destroy(struct uhid_device* device) {
  struct uhid_event event;
  memset(&event, 0, sizeof event);
  event.type = UHID_DESTROY;
  if (write_event(device->fd, &event) != 0) return -1;
  log_line(device->log, "destroy");
  return 0;
}

/* A hidraw entry matches when its uevent has a HID_ID line with the USB bus and the vendor and
   product in upper-case hex, e.g. vendor 0x1209 and product 0x0001 give
   HID_ID=0003:00001209:00000001. The /dev node must also exist, so a sysfs entry whose node has
   not yet appeared does not match. */
static int hidraw_matches(const char* entry, const struct uhid_device* device) {
  char path[512];
  snprintf(path, sizeof path, "/sys/class/hidraw/%s/device/uevent", entry);
  FILE* uevent = fopen(path, "r");
  if (!uevent) return 0;
  char wanted[64];
  snprintf(wanted, sizeof wanted, "HID_ID=%04X:%08X:%08X", BUS_USB, device->vendor,
           device->product);
  char line[256];
  int found = 0;
  while (!found && fgets(line, sizeof line, uevent))
    found = strncmp(line, wanted, strlen(wanted)) == 0;
  fclose(uevent);
  if (!found) return 0;
  snprintf(path, sizeof path, "/dev/%s", entry);
  return access(path, F_OK) == 0;
}

/* Rescans the folder every 10 ms until the deadline and returns the first matching entry readdir
   lists, e.g. hidraw2 gives 2. */
int uhid_wait_hidraw(const struct uhid_device* device, int timeout_ms) {
  const int64_t deadline = monotonic_us() + (int64_t)timeout_ms * 1000;
  while (monotonic_us() < deadline) {
    DIR* folder = opendir("/sys/class/hidraw");
    if (folder) {
      struct dirent* entry;
      while ((entry = readdir(folder))) {
        if (strncmp(entry->d_name, "hidraw", 6) != 0) continue;
        if (hidraw_matches(entry->d_name, device)) {
          const int number = atoi(entry->d_name + 6);
          closedir(folder);
          return number;
        }
      }
      closedir(folder);
    }
    usleep(10000);
  }
  return -1;
}

int uhid_handle_event(struct uhid_device* device, uint8_t* output, size_t* output_size) {
  struct uhid_event event;
  memset(&event, 0, sizeof event);
  /* A blocking read, so callers poll the fd first. */
  const ssize_t got = read(device->fd, &event, sizeof event);
  if (got <= 0) {
    fprintf(stderr, "uhid: read failed: %s\n", got < 0 ? strerror(errno) : "end of file");
    return -1;
  }
  *output_size = 0;
  struct uhid_event reply;
  memset(&reply, 0, sizeof reply);
  switch (event.type) {
    case UHID_START:
      log_line(device->log, "start");
      break;
    case UHID_STOP:
      log_line(device->log, "stop");
      break;
    case UHID_OPEN:
      log_line(device->log, "open");
      break;
    case UHID_CLOSE:
      log_line(device->log, "close");
      break;
    case UHID_OUTPUT: {
      char hex[3 * 64 + 1] = "";
      /* Reports longer than 64 bytes are cut to 64, so `output` must hold 64 bytes; a report of 00
         83 is logged as "output 00 83". */
      const size_t size = event.u.output.size < 64 ? event.u.output.size : 64;
      for (size_t i = 0; i < size; ++i) snprintf(hex + 3 * i, 4, " %02x", event.u.output.data[i]);
      log_line(device->log, "output%s", hex);
      memcpy(output, event.u.output.data, size);
      *output_size = size;
      break;
    }
    case UHID_GET_REPORT:
      log_line(device->log, "get_report %u", event.u.get_report.rnum);
      reply.type = UHID_GET_REPORT_REPLY;
      reply.u.get_report_reply.id = event.u.get_report.id;
      /* The device has no input or feature data, so GET_REPORT is refused with EIO. SET_REPORT
         below is acknowledged with err 0. Either way the kernel's request completes, and a failed
         reply write is ignored. */
      reply.u.get_report_reply.err = EIO;
      write_event(device->fd, &reply);
      break;
    case UHID_SET_REPORT:
      log_line(device->log, "set_report %u", event.u.set_report.rnum);
      reply.type = UHID_SET_REPORT_REPLY;
      reply.u.set_report_reply.id = event.u.set_report.id;
      write_event(device->fd, &reply);
      break;
    default:
      log_line(device->log, "event %u", event.type);
      break;
  }
  return (int)event.type;
}

int start_program(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    /* Only a failed exec returns here; the child then ends with 127, and the parent never waits on
       it at this point. */
    execv(argv[0], argv);
    fprintf(stderr, "cannot start %s: %s\n", argv[0], strerror(errno));
    _exit(127);
  }
  return pid;
}

int64_t program_drain_deadline(FILE* log, int pid) {
  int status = 0;
  /* WNOHANG gives 0 while the program runs. Once it is reaped, a signal death is logged as 128
     plus the signal, e.g. 15 logs "exit 143". After that, waitpid no longer returns the pid, so a
     second call gives 0 again; callers stop calling once they hold a deadline. */
  if (waitpid(pid, &status, WNOHANG) != pid) return 0;
  log_line(log, "exit %d", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  /* The deadline is 300 ms after the exit is seen. */
  return monotonic_us() + 300000;
}
