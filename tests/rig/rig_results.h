// What a rig boot left behind (see boot_guest.sh): the guest cases' files and
// the emulator's log of parallel-port writes, read into plain values.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumiglow::rig {

// The guest's scenario file: shell assignments KEY=value or KEY="a b".
std::map<std::string, std::string> ReadScenario(const std::filesystem::path& file);
std::vector<int> Numbers(const std::string& text);

// Channel states 1..18 of each trace row; element 0 stays 0.
using Channels = std::array<int32_t, 19>;
std::vector<Channels> ReadTraceChannels(const std::filesystem::path& file);
// Per trace row: the cycle was silent (every band level 0: the silence branch).
std::vector<bool> ReadTraceSilence(const std::filesystem::path& file);

// One line of a uhid helper's log: guest time, event name, report bytes.
struct UhidEvent {
  int64_t t_us = 0;
  std::string name;
  std::vector<uint8_t> bytes;
  int number = 0;                  // "hidraw N", "exit N"
  std::vector<std::string> words;  // the rest of any other line
};
std::vector<UhidEvent> ReadUhidLog(const std::filesystem::path& file);

// The reports the light controller received while plugged in once: pin bytes
// in cycles of three (with the time of each cycle's first byte), and where
// the command bytes came (after how many cycles).
struct Attachment {
  int64_t created_us = 0;
  int64_t node_us = 0;
  int64_t first_output_us = 0;
  std::vector<std::vector<uint8_t>> cycles;
  std::vector<int64_t> cycle_us;
  std::vector<size_t> commands_after;
  std::vector<std::vector<uint8_t>> commands;
  int outputs_before_open = 0;
};
std::vector<Attachment> ControllerAttachments(const std::vector<UhidEvent>& log);

// A register write the emulator logged: offset from the port's base, value.
struct PortWrite {
  int offset = 0;
  int value = 0;
};
std::vector<PortWrite> ReadParallelLog(const std::filesystem::path& file);

std::string ReadText(const std::filesystem::path& file);

// Why the rig could not run a case (the boot's or the case's "skip" file).
std::optional<std::string> SkipReason(const std::filesystem::path& out,
                                      const std::string& guest_case);

}  // namespace lumiglow::rig
