// A USB boot keyboard as the guest kernel sees it, created through uhid: the
// input layer gives it inputN::numlock, ::capslock and ::scrolllock in the
// LED class, and every change of those reaches us as an output report (bit 0
// Num Lock, bit 1 Caps Lock, bit 2 Scroll Lock). Before the program starts the
// lamps are set as a user might have left them; the log records their trigger
// and brightness before and after the program, and every report in between.
//
// uhid_keyboard LOG PROGRAM [ARGS...]
#include <dirent.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "uhid_device.h"

static const uint8_t kBootKeyboard[] = {
    0x05, 0x01, 0x09, 0x06, 0xa1, 0x01,              // generic desktop, keyboard
    0x05, 0x07, 0x19, 0xe0, 0x29, 0xe7, 0x15, 0x00,  // modifier keys
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,  //
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01,              // reserved byte
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01,  // five LEDs: the output report
    0x29, 0x05, 0x91, 0x02,                          //
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,              // padding
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65,  // six key codes
    0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,  //
    0xc0,
};

static const char* const kLamps[] = {"numlock", "capslock", "scrolllock"};
// As a user might have left them: Num Lock lit by hand, Caps Lock following
// the console's lock state, Scroll Lock dark by hand.
static const char* const kStartTrigger[] = {"none", "kbd-capslock", "none"};
static const char* const kStartBrightness[] = {"1", NULL, "0"};

static char input_name[256];

static int find_input(const char* name) {
  DIR* folder = opendir("/sys/class/input");
  if (!folder) return 0;
  struct dirent* entry;
  int found = 0;
  while (!found && (entry = readdir(folder))) {
    if (strncmp(entry->d_name, "input", 5) != 0) continue;
    char path[600], text[160] = "";
    snprintf(path, sizeof path, "/sys/class/input/%s/name", entry->d_name);
    FILE* file = fopen(path, "r");
    if (!file) continue;
    if (fgets(text, sizeof text, file)) text[strcspn(text, "\n")] = 0;
    fclose(file);
    if (strcmp(text, name) == 0) {
      snprintf(input_name, sizeof input_name, "%s", entry->d_name);
      found = 1;
    }
  }
  closedir(folder);
  return found;
}

static void lamp_path(char* path, size_t size, int lamp, const char* file) {
  snprintf(path, size, "/sys/class/leds/%s::%s/%s", input_name, kLamps[lamp], file);
}

static int write_file(const char* path, const char* text) {
  FILE* file = fopen(path, "w");
  if (!file) return -1;
  const int ok = fputs(text, file) >= 0;
  return fclose(file) == 0 && ok ? 0 : -1;
}

// "none kbd-numlock [kbd-capslock] ..." -> "kbd-capslock"
static void current_trigger(const char* text, char* out, size_t size) {
  const char* open = strchr(text, '[');
  const char* close = open ? strchr(open, ']') : NULL;
  if (!open || !close) {
    snprintf(out, size, "?");
    return;
  }
  snprintf(out, size, "%.*s", (int)(close - open - 1), open + 1);
}

static void log_lamps(FILE* log, const char* when) {
  for (int lamp = 0; lamp < 3; ++lamp) {
    char path[600], text[4096] = "", trigger[64], brightness[16] = "";
    lamp_path(path, sizeof path, lamp, "trigger");
    FILE* file = fopen(path, "r");
    if (file) {
      if (!fgets(text, sizeof text, file)) text[0] = 0;
      fclose(file);
    }
    current_trigger(text, trigger, sizeof trigger);
    lamp_path(path, sizeof path, lamp, "brightness");
    file = fopen(path, "r");
    if (file) {
      if (fgets(brightness, sizeof brightness, file)) brightness[strcspn(brightness, "\n")] = 0;
      fclose(file);
    }
    log_line(log, "%s %s %s %s", when, kLamps[lamp], trigger, brightness);
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: uhid_keyboard LOG PROGRAM [ARGS...]\n");
    return 2;
  }
  struct uhid_device device = {.name = "Rig keyboard",
                               .vendor = 0x1209,
                               .product = 0x0001,
                               .descriptor = kBootKeyboard,
                               .descriptor_size = sizeof kBootKeyboard};
  device.log = fopen(argv[1], "w");
  if (!device.log) {
    perror(argv[1]);
    return 1;
  }
  if (uhid_open(&device) < 0 || uhid_create(&device) != 0) return 1;
  char path[600];
  for (int tries = 0; tries < 500; ++tries) {
    if (find_input(device.name)) {
      lamp_path(path, sizeof path, 2, "brightness");
      if (access(path, F_OK) == 0) break;
    }
    struct pollfd ready = {.fd = device.fd, .events = POLLIN};
    if (poll(&ready, 1, 10) > 0) {
      uint8_t report[64];
      size_t size;
      uhid_handle_event(&device, report, &size);
    }
  }
  if (!input_name[0]) {
    log_line(device.log, "no input device");
    return 1;
  }
  log_line(device.log, "input %s", input_name);
  for (int lamp = 0; lamp < 3; ++lamp) {
    lamp_path(path, sizeof path, lamp, "trigger");
    write_file(path, kStartTrigger[lamp]);
    if (!kStartBrightness[lamp]) continue;
    lamp_path(path, sizeof path, lamp, "brightness");
    write_file(path, kStartBrightness[lamp]);
  }
  // Let the reports of our own setting go by before the program starts.
  for (int64_t until = monotonic_us() + 200000; monotonic_us() < until;) {
    struct pollfd ready = {.fd = device.fd, .events = POLLIN};
    if (poll(&ready, 1, 20) > 0) {
      uint8_t report[64];
      size_t size;
      uhid_handle_event(&device, report, &size);
    }
  }
  log_lamps(device.log, "before");

  const int pid = start_program(argv + 2);
  log_line(device.log, "program started");
  int64_t drain_until = 0;
  int reports = 0;
  for (;;) {
    if (drain_until && monotonic_us() >= drain_until) break;
    if (!drain_until) drain_until = program_drain_deadline(device.log, pid);
    struct pollfd ready = {.fd = device.fd, .events = POLLIN};
    if (poll(&ready, 1, 20) <= 0) continue;
    uint8_t report[64];
    size_t size;
    if (uhid_handle_event(&device, report, &size) < 0) return 1;
    // While the music has them, once it has lit a few.
    if (size > 0 && ++reports == 10) log_lamps(device.log, "during");
  }
  log_lamps(device.log, "after");
  fclose(device.log);
  return 0;
}
