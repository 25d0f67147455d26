/*
 * Starts child processes, runs shell commands and drives PulseAudio through `pactl` and `paplay`,
 * so tests can bring up a server of their own, add null sinks and play tones into them.
 * `Subprocess` is the base: `PrivatePulseServer` runs `pulseaudio` and `TonePlayer` runs `paplay`
 * through it. `NullSink` and `PrivatePulseServer::Pactl` go through `RunCommand`. Every `pactl`
 * call gets its `--server` option from one helper. An empty server string means the default
 * server.
 */
#include "pulse_helpers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <thread>

extern char** environ;

namespace lumiglow::testing {

Subprocess::Subprocess(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env) {
  int fds[2];
  // If the pipe cannot be made, no child is started: `pid_` stays -1 and `Started()` is false.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Everything the child needs is prepared before fork.
  std::vector<std::string> env_text;
  // Inherited variables are kept unless `env` names the same key, so {"PULSE_SERVER": "x"}
  // replaces any inherited PULSE_SERVER instead of adding a second entry. An entry with no '=' is
  // compared as a whole.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) env_text.push_back(entry);
  }
  for (const auto& [key, value] : env) env_text.push_back(key + "=" + value);
  std::vector<char*> envp, args;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The copy gives non-const `char*` pointers for `execve`. It must outlive the fork, because the
  // pointers point into it.
  std::vector<std::string> argv_copy = argv;
  for (auto& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    // Both pipe ends are close-on-exec, but the `dup2` copy on descriptor 2 is not, so the child
    // keeps only the write end, as its standard error.
    dup2(fds[1], STDERR_FILENO);
    // `execve` succeeds only when `args[0]` is a usable path. For a bare name such as "paplay",
    // `execvpe` then searches PATH. Exit code 127 reports that neither worked.
    execve(args[0], args.data(), envp.data());
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  // The parent drops its write end, so reads see end-of-file once the child and its descendants
  // close theirs.
  close(fds[1]);
  error_pipe_ = fds[0];
}

Subprocess::~Subprocess() {
  if (pid_ > 0) {
    // Killing and then reaping leaves no zombie. `Wait` sets `pid_` to -1 after reaping, so an
    // already-reaped pid is never signalled here.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (error_pipe_ >= 0) close(error_pipe_);
}

void Subprocess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> Subprocess::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    // Polls every 10 ms instead of blocking, so `timeout` is honoured. A child killed by a signal
    // is still reaped, but yields nothing.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<std::string> Subprocess::NextErrorLine(Clock::time_point deadline) {
  for (;;) {
    // Whole lines already buffered come first. A final fragment without a newline stays in
    // `pending_` and is never returned.
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    if (error_pipe_ < 0) return std::nullopt;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd fd{error_pipe_, POLLIN, 0};
    // On a timeout, the next pass finds no time left and returns. On a poll error it retries.
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(error_pipe_, buffer, sizeof buffer);
    // End-of-file or a read error closes the pipe for good. Later calls return only what is
    // buffered.
    if (n <= 0) {
      close(error_pipe_);
      error_pipe_ = -1;
      continue;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> RunCommand(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[512];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // A non-zero status from `pclose` (the command failed, or the wait did) discards any output
  // read.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

namespace {
std::string ServerOption(const std::string& server) {
  // Single quotes keep the socket path as one shell word.
  return server.empty() ? std::string() : " --server='" + server + "'";
}
}  // namespace

bool ServerAnswers(const std::string& server) {
  return RunCommand("pactl" + ServerOption(server) + " info >/dev/null 2>&1").has_value();
}

PrivatePulseServer::PrivatePulseServer(std::vector<std::string> modules)
    : address_("unix:" + dir_.Folder() + "native"), modules_(std::move(modules)) {}

bool PrivatePulseServer::Start() {
  std::vector<std::string> argv = {
      "pulseaudio",
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--disable-shm=yes",
      "--load=module-native-protocol-unix socket=" + dir_.Folder() + "native auth-anonymous=1"};
  for (const auto& module : modules_) argv.push_back("--load=" + module);
  // No session bus: with one (X11 autolaunch finds it through $DISPLAY) every
  // server claims the bus name org.PulseAudio1, and a second private server
  // started beside the first (parallel tests) refuses to run.
  process_.emplace(argv, std::map<std::string, std::string>{
                             {"PULSE_RUNTIME_PATH", dir_.Path()},
                             {"PULSE_STATE_PATH", dir_.Path()},
                             {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
  // A loaded machine (the sanitizer builds running side by side) can take seconds.
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  // Each probe spawns `pactl`, 20 ms apart, until the server answers or the deadline passes. A
  // server that never answers keeps running until `Stop`.
  while (Clock::now() < deadline) {
    if (ServerAnswers(address_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void PrivatePulseServer::Stop() {
  if (!process_) return;
  process_->Signal(SIGTERM);
  // Resetting destroys the `Subprocess`, which sends SIGKILL if SIGTERM did not end the server
  // within 5 s. Removing the socket file afterwards leaves no stale socket behind.
  process_->Wait(std::chrono::seconds(5));
  process_.reset();
  std::filesystem::remove(dir_.Folder() + "native");
}

std::optional<std::string> PrivatePulseServer::Pactl(const std::string& arguments) const {
  return RunCommand("pactl" + ServerOption(address_) + " " + arguments + " 2>/dev/null");
}

NullSink::NullSink(std::string name, std::string server)
    : name_(std::move(name)), server_(std::move(server)) {
  Load();
}

bool NullSink::Load() {
  if (module_ >= 0) return true;
  const auto output =
      RunCommand("pactl" + ServerOption(server_) +
                 " load-module module-null-sink sink_name=" + name_ + " 2>/dev/null");
  // `load-module` prints the new module's index, which `atoi` reads from the start of the output.
  if (output) module_ = std::atoi(output->c_str());
  return module_ >= 0;
}

void NullSink::Unload() {
  if (module_ < 0) return;
  RunCommand("pactl" + ServerOption(server_) + " unload-module " + std::to_string(module_) +
             " 2>/dev/null");
  // Resetting lets a later `Load` load the sink again. The unload result is ignored.
  module_ = -1;
}

TonePlayer::TonePlayer(const std::string& sink, double frequency, double amplitude, double seconds,
                       const std::string& server) {
  constexpr int kRate = 44100;
  const std::string path = dir_.Folder() + "tone.wav";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return;
  // For example, 20 s gives 882000 samples, and sample i is amplitude·sin(2π·frequency·i/44100).
  std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate));
  sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  std::vector<std::string> argv = {"paplay", "--device=" + sink};
  if (!server.empty()) argv.push_back("--server=" + server);
  argv.push_back(path);
  // When the WAV file cannot be opened, no player starts and `Playing()` is false. `process_` is
  // declared after `dir_`, so the player is killed before the folder goes.
  process_.emplace(argv);
}

std::string UniqueName(const std::string& stem) {
  static std::atomic<int> counter{0};
  // The pid separates test processes and the counter separates calls within one process, as in
  // "spk_4312_0" then "spk_4312_1".
  return stem + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

}  // namespace lumiglow::testing
