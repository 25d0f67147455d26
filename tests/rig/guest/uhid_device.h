// A virtual HID device in the guest kernel (uhid), and the event log the host
// side reads back. Every line of the log starts with the guest's monotonic
// time in microseconds.
#pragma once

#include <linux/uhid.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct uhid_device {
  int fd;
  uint16_t vendor;
  uint16_t product;
  const char* name;
  const uint8_t* descriptor;
  size_t descriptor_size;
  FILE* log;
};

int64_t monotonic_us(void);
void log_line(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens /dev/uhid; returns -1 after saying why on stderr.
int uhid_open(struct uhid_device* device);
int uhid_create(struct uhid_device* device);
int uhid_destroy(struct uhid_device* device);
// Waits until the kernel shows a hidraw node for the device (up to the time
// given); returns its number, or -1.
int uhid_wait_hidraw(const struct uhid_device* device, int timeout_ms);
// Reads one event (the fd is ready) and logs it; fills `output` with an
// output report's bytes. Answers report requests so the kernel never waits.
// Returns the event type, or -1 on a read error.
int uhid_handle_event(struct uhid_device* device, uint8_t* output, size_t* output_size);

// Starts the program under test with the given arguments; its pid, or -1.
int start_program(char** argv);
// 0 while the program runs; once it has ended, its exit is logged and the
// moment is returned until which reports still on their way are read.
int64_t program_drain_deadline(FILE* log, int pid);
