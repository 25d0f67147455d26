/*
 * Starts the program as a forked child inside its data folder, with standard output and standard
 * error sent to files there, and lets tests poll it. The web address is read back from stderr.txt,
 * and cycle times from the trace file. Alive reaps the child without blocking and keeps its exit
 * code, so Stop and the destructor can ask it repeatedly. Stop sends SIGTERM, waits about ten
 * seconds, then kills.
 */
#include "live_program.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumiglow::webtest {

// Binding to port 0 makes the kernel pick an unused loopback port, read back with getsockname; the
// socket is closed so the program can bind that number itself.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

LiveProgram::LiveProgram(const std::string& binary, const std::filesystem::path& folder,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
    : folder_(folder) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> settings = environment;  // copied before fork: putenv keeps them
  started_ = std::chrono::steady_clock::now();
  pid_ = ::fork();
  // The parent returns at once holding the child's pid; every line below runs only in the child.
  if (pid_ != 0) return;
  // 127 is the child's exit code when the folder cannot be entered or execv fails; Alive reports
  // it like any other exit.
  if (::chdir(folder.c_str()) != 0) ::_exit(127);
  for (std::string& setting : settings) ::putenv(setting.data());
  // Opened relative to the folder just entered, which is where Errors reads them from.
  const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(out, 1);
  ::dup2(err, 2);
  std::vector<std::string> all{binary};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  ::_exit(127);
}

LiveProgram::~LiveProgram() {
  if (Alive()) Stop();
}

std::string LiveProgram::Errors() const {
  std::ifstream in(folder_ / "stderr.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LiveProgram::WaitForUrl(int seconds) {
  const std::string mark = "web remote at ";
  // One try every 50 ms gives seconds*20 tries; a program that has ended stops the wait early.
  for (int i = 0; i < seconds * 20 && Alive(); ++i) {
    const std::string errors = Errors();
    const std::size_t at = errors.find(mark);
    // Only a finished line counts, so a half-written address is never returned.
    if (at != std::string::npos && errors.find('\n', at) != std::string::npos)
      return errors.substr(at + mark.size(), errors.find('\n', at) - at - mark.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

bool LiveProgram::Alive() const {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG returns 0 while the child runs. Once it is reaped, pid_ becomes -1 so it is never
  // waited on twice; a death by signal is stored as 128 plus the signal, so SIGKILL gives 137.
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    const_cast<LiveProgram*>(this)->exit_code_ =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const_cast<LiveProgram*>(this)->pid_ = -1;
    return false;
  }
  return true;
}

int LiveProgram::Stop() {
  if (!Alive()) return exit_code_;
  ::kill(pid_, SIGTERM);
  // 200 tries of 50 ms give about ten seconds before SIGKILL.
  for (int i = 0; i < 200; ++i) {
    if (!Alive()) return exit_code_;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

std::vector<long> LiveProgram::CycleTimes() const {
  std::vector<long> times;
  std::ifstream in(folder_ / "trace.csv");
  std::string line;
  // Skips the header line.
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) break;
    times.push_back(std::atol(line.c_str() + comma + 1));
  }
  return times;
}

long LiveProgram::Elapsed() const {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started_)
                               .count());
}

long LargestGap(const std::vector<long>& times, long from, long to) {
  long gap = 0;
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] >= from && times[i] <= to) gap = std::max(gap, times[i] - times[i - 1]);
  return gap;
}

std::string SettingKey(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The trailing '\r' of CRLF files is removed first, so "LPT_LED = 0\r" yields "0".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + " =", 0) == 0)
      return line.substr(key.size() + 2 +
                         (line.size() > key.size() + 2 && line[key.size() + 2] == ' '));
  }
  return "<none>";
}

}  // namespace lumiglow::webtest
