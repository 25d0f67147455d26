// An environment variable set (or, with a null value, unset) for a scope and
// put back as it was afterwards; without a value it is only put back, for a
// scope that changes it freely. Set it before any thread reads it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lumiglow::testing {

class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
  }
  ScopedEnv(std::string name, const char* value) : ScopedEnv(std::move(name)) {
    value ? setenv(name_.c_str(), value, 1) : unsetenv(name_.c_str());
  }
  ScopedEnv(std::string name, const std::string& value)
      : ScopedEnv(std::move(name), value.c_str()) {}
  ~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace lumiglow::testing
