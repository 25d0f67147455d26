// The USB light controller as the guest kernel sees it: a HID device with one
// one-byte output report, created through uhid. It starts the program under
// test once the hidraw node is there and logs every report the kernel hands
// over. Optionally it pulls the controller out after a number of cycles (the
// cycle's last pin byte, group bits 10, marks its end) and plugs it back in
// after a gap, as a user yanking the cable would. With --plug-when-written it
// is plugged in only once the program has written a dozen or so rows to FILE
// (its trace), that is while the program is already running its cycles.
//
// uhid_controller LOG VID PID UNPLUG_AFTER_CYCLES GAP_MS [--plug-when-written FILE]
//                 PROGRAM [ARGS...]
// (UNPLUG_AFTER_CYCLES 0: never unplug)
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uhid_device.h"

// Vendor page, one output report of one byte, no report ID.
static const uint8_t kDescriptor[] = {
    0x06, 0x00, 0xff,  // usage page (vendor)
    0x09, 0x01,        // usage 1
    0xa1, 0x01,        // collection (application)
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xff, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x95, 0x01,        //   report count 1
    0x09, 0x01,        //   usage 1
    0x91, 0x02,        //   output (data, variable, absolute)
    0xc0,              // end collection
};

// The trace's header goes out before the first cycle, and each row as soon as
// its cycle ends: 2 kB is the header and a dozen or so cycles, so the program
// is well into its run when the controller arrives.
static int has_content(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && status.st_size > 2048;
}

static int plug_in(struct uhid_device* device) {
  if (uhid_create(device) != 0) return -1;
  const int hidraw = uhid_wait_hidraw(device, 5000);
  log_line(device->log, "hidraw %d", hidraw);
  return hidraw;
}

static int is_last_pin_byte(const uint8_t* report, size_t size) {
  return size == 2 && (report[1] & 0xc0) == 0x80;
}

int main(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: uhid_controller LOG VID PID UNPLUG_AFTER GAP_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  struct uhid_device device = {.name = "Rig light controller",
                               .vendor = (uint16_t)strtoul(argv[2], NULL, 0),
                               .product = (uint16_t)strtoul(argv[3], NULL, 0),
                               .descriptor = kDescriptor,
                               .descriptor_size = sizeof kDescriptor};
  const long unplug_after = strtol(argv[4], NULL, 0);
  const int64_t gap_us = strtoll(argv[5], NULL, 0) * 1000;
  device.log = fopen(argv[1], "w");
  if (!device.log) {
    perror(argv[1]);
    return 1;
  }
  char** program = argv + 6;
  const char* plug_when_written = NULL;
  if (strcmp(program[0], "--plug-when-written") == 0 && program[1] && program[2]) {
    plug_when_written = program[1];
    program += 2;
  }
  if (uhid_open(&device) < 0) return 1;
  if (!plug_when_written && plug_in(&device) < 0) return 1;

  const int pid = start_program(program);
  log_line(device.log, "program started");
  long cycles = 0;
  int64_t replug_at = 0;    // while unplugged
  int64_t drain_until = 0;  // once the program has ended
  for (;;) {
    const int64_t now = monotonic_us();
    if (replug_at && now >= replug_at) {
      replug_at = 0;
      if (plug_in(&device) < 0) return 1;
    }
    if (plug_when_written && has_content(plug_when_written)) {
      plug_when_written = NULL;
      if (plug_in(&device) < 0) return 1;
    }
    if (drain_until && now >= drain_until) break;
    // Reports written just before the end may still be on their way.
    if (!drain_until) drain_until = program_drain_deadline(device.log, pid);
    struct pollfd ready = {.fd = device.fd, .events = POLLIN};
    if (poll(&ready, 1, 20) <= 0) continue;
    uint8_t report[64];
    size_t size = 0;
    if (uhid_handle_event(&device, report, &size) < 0) return 1;
    if (is_last_pin_byte(report, size) && ++cycles == unplug_after) {
      if (uhid_destroy(&device) != 0) return 1;
      replug_at = monotonic_us() + gap_us;
    }
  }
  fclose(device.log);
  return 0;
}
