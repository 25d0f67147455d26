// The per-cycle trace of a headless run, as CSV:
//   cycle,t_ms,input_level,total,ch1..ch18,band1..band18
// Each row goes out whole in one write, so a reader of the file or the pipe
// never sees half a row; after a failed write a file is cut back to its last
// whole row.
#pragma once

#include <cstdint>
#include <string>

namespace lumiglow {

class Engine;

class TraceWriter {
 public:
  TraceWriter() = default;
  ~TraceWriter() { Close(); }
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Creates the file and writes the header; false with `error` set when the
  // file cannot be created (a failed header shows at the first WriteCycle).
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // One row for the cycle that has just ended. False once a write has failed:
  // then nothing more is written and Failure() says why.
  bool WriteCycle(int64_t cycle, int64_t t_ms, const Engine& engine);
  // False when closing reports an error the writes did not (some file systems
  // report a full disk only here).
  bool Close();

  // The errno of the failure, 0 while none.
  int FailureErrno() const { return failure_errno_; }
  // One line naming the file and the reason.
  std::string Failure() const;

 private:
  bool WriteRow(const char* row, std::size_t length);

  int fd_ = -1;
  std::string path_;
  int64_t whole_rows_end_ = 0;  // bytes of the file that are whole rows
  int failure_errno_ = 0;
};

}  // namespace lumiglow
