// Registering the program to start when the user logs on. The registration
// itself is the state: the window reads it to grey the button of the state it
// is already in. Failures are silent.
#pragma once

#include <string>

namespace lumiglow {

class Autostart {
 public:
  virtual ~Autostart() = default;
  // on: register `name` to start the program; off: remove that registration.
  virtual void SetAutostart(bool on, const std::string& name) = 0;
  // Whether `name` is registered now.
  virtual bool AutostartOn(const std::string& name) const = 0;
};

}  // namespace lumiglow
