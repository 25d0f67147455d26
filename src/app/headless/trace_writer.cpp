#include "app/headless/trace_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/headless/trace_number.h"
#include "engine/engine.h"

namespace lumiglow {
namespace {

// A row is 40 numbers of at most 32 characters, and 40 separators.
constexpr std::size_t kRowCapacity = 40 * 33;

class RowText {
 public:
  __attribute__((format(printf, 2, 3))) void Add(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text_ + length_, sizeof text_ - length_, format, args);
    va_end(args);
    if (n > 0) length_ = std::min(sizeof text_ - 1, length_ + static_cast<std::size_t>(n));
  }
  const char* Text() const { return text_; }
  std::size_t Length() const { return length_; }

 private:
  char text_[kRowCapacity];
  std::size_t length_ = 0;
};

}  // namespace

bool TraceWriter::Open(const std::string& path, std::string& error) {
  Close();
  failure_errno_ = 0;
  whole_rows_end_ = 0;
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    error = "cannot write trace file '" + path + "': " + std::strerror(errno);
    return false;
  }
  RowText header;
  header.Add("cycle,t_ms,input_level,total");
  for (int c = 1; c <= 18; ++c) header.Add(",ch%d", c);
  for (int b = 1; b <= 18; ++b) header.Add(",band%d", b);
  header.Add("\n");
  // A header that cannot be written is a failed write like any row's: the run
  // learns of it at its first cycle.
  WriteRow(header.Text(), header.Length());
  return true;
}

bool TraceWriter::WriteCycle(int64_t cycle, int64_t t_ms, const Engine& engine) {
  if (fd_ < 0) return failure_errno_ == 0;
  const SharedState& s = engine.State();
  // cycle,t_ms,input_level,total then 18 channel states and 18 band levels:
  // 40 numbers of at most 32 characters each, and their separators.
  char row[kRowCapacity];
  char* at = AppendInteger(row, cycle);
  *at++ = ',';
  at = AppendInteger(at, t_ms);
  *at++ = ',';
  at = AppendInteger(at, s.InputLevel);
  *at++ = ',';
  at = AppendNineDigits(at, static_cast<double>(engine.LastRawTotal()));
  for (int c = 1; c <= 18; ++c) {
    *at++ = ',';
    at = AppendInteger(at, s.ChannelStates[c]);
  }
  for (int b = 0; b < 18; ++b) {
    *at++ = ',';
    at = AppendNineDigits(at, static_cast<double>(s.BandLevels[b]));
  }
  *at++ = '\n';
  return WriteRow(row, static_cast<std::size_t>(at - row));
}

bool TraceWriter::WriteRow(const char* row, std::size_t length) {
  std::size_t written = 0;
  while (written < length) {
    const ssize_t n = ::write(fd_, row + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_errno_ = n < 0 ? errno : EIO;
      // Leave the file on its last whole row; a pipe never took part of one
      // (a row is shorter than what a pipe writes at once).
      struct stat info{};
      if (written > 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
        (void)::ftruncate(fd_, whole_rows_end_);
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  whole_rows_end_ += static_cast<int64_t>(length);
  return true;
}

bool TraceWriter::Close() {
  if (fd_ < 0) return failure_errno_ == 0;
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) {
    failure_errno_ = errno;
    return false;
  }
  return true;
}

std::string TraceWriter::Failure() const {
  if (failure_errno_ == 0) return {};
  return "cannot write trace file '" + path_ + "': " + std::strerror(failure_errno_);
}

}  // namespace lumiglow
