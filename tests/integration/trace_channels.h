// The channels of a headless run's trace, row by row, for tests that compare
// what a device received with what the engine decided in the same cycle.
#pragma once

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumiglow::testing {

// Elements 1..18 of each row: channels 1..18 (the trace's columns 5..22).
inline std::vector<std::array<int, 19>> TraceChannels(const std::string& path) {
  std::vector<std::array<int, 19>> rows;
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);  // the header
  while (std::getline(file, line)) {
    std::stringstream cells(line);
    std::string cell;
    std::array<int, 19> channels{};
    for (int column = 0; std::getline(cells, cell, ','); ++column)
      if (column >= 4 && column < 22) channels[column - 3] = std::stoi(cell);
    rows.push_back(channels);
  }
  return rows;
}

}  // namespace lumiglow::testing
