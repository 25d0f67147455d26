// --plot: records every cycle of a render and writes its picture at the end.
#pragma once

#include <string>
#include <vector>

#include "app/plot/show_picture.h"

namespace lumiglow {

class Engine;

class ShowPlot {
 public:
  // Takes the file's name as given, relative to where the program started
  // (the run moves into the data folder later). False with `error` set when
  // the name cannot be resolved.
  bool Prepare(const std::string& path, std::string& error);
  bool Active() const { return !path_.empty(); }
  // The input the picture's title names (a file's name without its folder).
  void SetSource(const std::string& input);
  // After each cycle, on the thread that ran it.
  void AddCycle(const Engine& engine);
  // Draws and writes the picture; false with `error` set on failure.
  bool Write(Engine& engine, std::string& error) const;

 private:
  std::string path_;
  std::string source_;
  std::vector<PlotCycle> cycles_;
};

}  // namespace lumiglow
