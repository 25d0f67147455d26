/*
 * Parses the files the rig's guest run leaves behind: the scenario's key=value file, the trace
 * CSV, the uhid event logs and the emulator's log of parallel-port writes. ReadUhidLog turns each
 * stamped log line into a UhidEvent, and ControllerAttachments groups those events per device
 * creation into the controller's cycles and commands. Tests call SkipReason first to learn whether
 * a case ran at all. A missing file reads as empty text, so most readers then return empty results
 * rather than throwing.
 */
#include "rig_results.h"

#include <fstream>
#include <sstream>

namespace lumiglow::rig {

// If the file cannot be opened, nothing is extracted and the result is empty.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty lines, lines starting with '#' and lines without '=' are skipped. One pair of enclosing
// double quotes is removed, e.g. KEY="a b" gives a b. A later duplicate key overwrites the earlier
// value.
std::map<std::string, std::string> ReadScenario(const std::filesystem::path& file) {
  std::map<std::string, std::string> values;
  std::istringstream lines(ReadText(file));
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    values[line.substr(0, equals)] = value;
  }
  return values;
}

// Reading stops at the first token that is not an int, e.g. "3 5 x 7" gives {3, 5}.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  std::istringstream in(text);
  int n = 0;
  while (in >> n) numbers.push_back(n);
  return numbers;
}

namespace {

// The fields of each trace row below the header: cycle, t_ms, input_level,
// total, ch1..ch18, then band1..band18.
std::vector<std::vector<std::string>> TraceRows(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(ReadText(file));
  std::string line;
  // The first line is always dropped as the header; each later line becomes a row, and an empty
  // line becomes an empty row.
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    rows.emplace_back();
    for (std::string field; std::getline(fields, field, ',');) rows.back().push_back(field);
  }
  return rows;
}

}  // namespace

std::vector<Channels> ReadTraceChannels(const std::filesystem::path& file) {
  std::vector<Channels> rows;
  for (const auto& fields : TraceRows(file)) {
    Channels row{};
    // Columns 4 to 21 hold ch1 to ch18 and land in row[1] to row[18]; row[0] and the channels of a
    // short row stay 0, and a non-numeric field makes stoi throw.
    for (std::size_t column = 4; column < 22 && column < fields.size(); ++column)
      row[column - 3] = std::stoi(fields[column]);
    rows.push_back(row);
  }
  return rows;
}

std::vector<bool> ReadTraceSilence(const std::filesystem::path& file) {
  std::vector<bool> rows;
  for (const auto& fields : TraceRows(file)) {
    bool silent = true;
    // A row is silent only when every band column parses to exactly 0.0, so a row with no band
    // columns also counts as silent.
    for (std::size_t column = 22; column < fields.size(); ++column)
      if (std::stod(fields[column]) != 0.0) silent = false;
    rows.push_back(silent);
  }
  return rows;
}

std::vector<UhidEvent> ReadUhidLog(const std::filesystem::path& file) {
  std::vector<UhidEvent> events;
  std::istringstream lines(ReadText(file));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    UhidEvent event;
    // Words after the name are hex bytes for output, a number for hidraw and exit (the last one
    // wins), and plain words otherwise, e.g. "123 before numlock none 1" gives words {numlock,
    // none, 1}.
    words >> event.t_us >> event.name;
    std::string word;
    while (words >> word) {
      if (event.name == "output") {
        event.bytes.push_back(static_cast<uint8_t>(std::stoi(word, nullptr, 16)));
      } else if (event.name == "hidraw" || event.name == "exit") {
        event.number = std::stoi(word);
      } else {
        event.words.push_back(word);
      }
    }
    events.push_back(event);
  }
  return events;
}

// Each create starts a new Attachment; outputs before any create are dropped. A two-byte output
// whose second byte has both top bits set (e.g. 00 c5) is a command byte. Command bytes go into
// groups of three, and each group records how many cycles came before it. Other second bytes are
// pin bytes, gathered in threes into a cycle stamped with its first byte's time. Outputs of any
// other length take 0xFF and so count as commands.
std::vector<Attachment> ControllerAttachments(const std::vector<UhidEvent>& log) {
  std::vector<Attachment> attachments;
  bool open = false;
  std::vector<uint8_t> pending;
  int64_t pending_us = 0;
  for (const UhidEvent& event : log) {
    if (event.name == "create") {
      attachments.push_back({});
      attachments.back().created_us = event.t_us;
      open = false;
    } else if (event.name == "hidraw" && !attachments.empty()) {
      attachments.back().node_us = event.t_us;
    } else if (event.name == "open") {
      open = true;
    } else if (event.name == "output" && !attachments.empty()) {
      Attachment& now = attachments.back();
      if (!open) ++now.outputs_before_open;
      if (now.first_output_us == 0) now.first_output_us = event.t_us;
      const uint8_t byte = event.bytes.size() == 2 ? event.bytes[1] : 0xFF;
      if ((byte & 0xC0) == 0xC0) {  // brightness and step
        if (now.commands.empty() || now.commands.back().size() == 3) {
          now.commands.push_back({});
          now.commands_after.push_back(now.cycles.size());
        }
        now.commands.back().push_back(byte);
      } else {
        if (pending.empty()) pending_us = event.t_us;
        pending.push_back(byte);
        if (pending.size() == 3) {
          now.cycles.push_back(pending);
          now.cycle_us.push_back(pending_us);
          pending.clear();
        }
      }
    } else if (event.name == "destroy") {
      // A cycle cut short by an unplug is dropped rather than completed by the next attachment's
      // bytes.
      pending.clear();
    }
  }
  return attachments;
}

std::vector<PortWrite> ReadParallelLog(const std::filesystem::path& file) {
  // parallel_ioport_write write [SW] addr 0x00 val 0xa5
  std::vector<PortWrite> writes;
  std::istringstream lines(ReadText(file));
  std::string line;
  while (std::getline(lines, line)) {
    const auto addr = line.find(" addr ");
    const auto val = line.find(" val ");
    if (line.rfind("parallel_ioport_write", 0) != 0 || addr == std::string::npos ||
        val == std::string::npos)
      continue;
    // Both numbers are parsed as hex, and stoi in base 16 accepts the 0x prefix.
    writes.push_back({std::stoi(line.substr(addr + 6), nullptr, 16),
                      std::stoi(line.substr(val + 5), nullptr, 16)});
  }
  return writes;
}

std::optional<std::string> SkipReason(const std::filesystem::path& out,
                                      const std::string& guest_case) {
  // The global skip file is checked before the case's own, and the file's text becomes the reason.
  for (const auto& file : {out / "skip", out / guest_case / "skip"}) {
    if (std::filesystem::exists(file)) return ReadText(file);
  }
  // Without a skip file, a case whose folder is missing is still skipped; nullopt comes back only
  // when the folder exists.
  if (!std::filesystem::exists(out / guest_case))
    return "the rig's boot (ctest -R RigBoot) left no results for the " + guest_case + " case";
  return std::nullopt;
}

}  // namespace lumiglow::rig
