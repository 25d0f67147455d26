/*
 * Starts the real program with fork and execv, waits for it against a deadline and reads back what
 * it left. The constructor wires the child's standard streams and optional descriptor 3 and stores
 * the pid. Wait polls until the child ends or the limit passes, then clears the pid so the
 * destructor kills nothing. The destructor kills and reaps any child that was never waited for.
 * WaitForLines and ReadWholeFile read files that the running program writes.
 */
#include "headless_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumiglow::reliability {

namespace fs = std::filesystem;

HeadlessProcess::HeadlessProcess(const std::vector<std::string>& args, const fs::path& dir,
                                 int stdout_fd, int fd3)
    : stderr_path_(dir / "stderr.txt") {
  // Everything the child needs is prepared before fork.
  std::vector<std::string> argv_text{LUMIGLOW_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into argv_text, which must stay unchanged and alive until execv.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir_text = dir.string();
  const std::string err_text = stderr_path_.string();

  pid_ = fork();
  if (pid_ != 0) return;
  // Exit status 126 marks a failed chdir and 127 a failed exec, keeping both apart from the
  // program's own codes.
  if (chdir(dir_text.c_str()) != 0) _exit(126);
  const int null_fd = open("/dev/null", O_RDWR);
  const int err_fd = open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null_fd, STDIN_FILENO);
  // kClosed is negative, so standard output first gets /dev/null and is then closed further down.
  dup2(stdout_fd >= 0 ? stdout_fd : null_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
  // dup2 onto itself would keep the close-on-exec flag.
  if (fd3 == 3) fcntl(3, F_SETFD, 0);
  else if (fd3 >= 0) dup2(fd3, 3);
  // Closing after the dup2 calls leaves descriptor 1 free in the started program.
  if (stdout_fd == kClosed) close(STDOUT_FILENO);
  // The test runner's own dispositions must not decide what a signal does.
  signal(SIGPIPE, SIG_DFL);
  // Ignored signals stay ignored across execv, so both are put back to their defaults here.
  signal(SIGHUP, SIG_DFL);
  execv(argv[0], argv.data());
  _exit(127);
}

// Only a child that was never waited for still has a pid, and killing and reaping it leaves
// neither a process nor a zombie behind.
HeadlessProcess::~HeadlessProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void HeadlessProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

HeadlessEnd HeadlessProcess::Wait(std::chrono::milliseconds limit) {
  HeadlessEnd end;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  rusage usage{};
  while (pid_ > 0) {
    // With WNOHANG, wait4 returns the pid only once the child has ended, and it fills in the
    // status and the child's resource usage.
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      end.hung = true;
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  // A hung child that was killed ends by SIGKILL, so it gets signal 9 and no exit code.
  if (WIFEXITED(status) && !end.hung) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  // On Linux, ru_maxrss is given in kilobytes.
  end.peak_rss_kb = usage.ru_maxrss;
  end.stderr_text = ReadWholeFile(stderr_path_);
  return end;
}

bool WaitForLines(const fs::path& file, int lines, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadWholeFile(file);
    // Each poll rereads the whole file and counts line ends, so a text of a, one line end and b
    // counts as one line.
    if (std::count(text.begin(), text.end(), '\n') >= lines) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string ReadWholeFile(const fs::path& file) {
  // A missing file gives an empty string.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lumiglow::reliability
