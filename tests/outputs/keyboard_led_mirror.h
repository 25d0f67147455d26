// A folder laid out like /sys/class/leds for the LED-class lamps: each lamp is
// a symbolic link to a device folder holding its brightness and trigger files,
// as the kernel's tree has them. Removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/led_class_lamps.h"
#include "temp_folder.h"

namespace lumiglow::testing {

class LedMirror {
 public:
  LedMirror() {
    std::filesystem::create_directories(root_ / "class" / "leds");
    std::filesystem::create_directories(root_ / "devices");
  }
  LedMirror(const LedMirror&) = delete;
  LedMirror& operator=(const LedMirror&) = delete;

  // The folder the program is given (LUMIGLOW_SYSFS_LEDS).
  std::string Folder() const { return (root_ / "class" / "leds").string(); }

  // One LED, e.g. "input3::capslock", with the files' text as the kernel writes it.
  void Add(const std::string& name, const std::string& brightness = "0\n",
           const std::string& trigger = "none kbd-scrolllock kbd-numlock [kbd-capslock]\n") {
    const std::filesystem::path device = root_ / "devices" / name;
    std::filesystem::create_directories(device);
    WriteFile(device / "brightness", brightness);
    WriteFile(device / "trigger", trigger);
    std::filesystem::create_symlink("../../devices/" + name, root_ / "class" / "leds" / name);
  }

  // The keyboard is plugged out: its LED goes, files and all.
  void Remove(const std::string& name) {
    std::filesystem::remove(root_ / "class" / "leds" / name);
    std::filesystem::remove_all(root_ / "devices" / name);
  }

  std::string Brightness(const std::string& name) const {
    return ReadText(root_ / "devices" / name / "brightness");
  }
  std::string Trigger(const std::string& name) const {
    return ReadText(root_ / "devices" / name / "trigger");
  }
  bool Lit(const std::string& name) const {
    const std::string text = Brightness(name);
    return !text.empty() && text[0] != '0';
  }
  void SetBrightness(const std::string& name, const std::string& text) {
    WriteFile(root_ / "devices" / name / "brightness", text);
  }
  // The file a lamp's brightness would be written to becomes unwritable.
  void Block(const std::string& name) {
    const std::filesystem::path file = root_ / "devices" / name / "brightness";
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
  }

 private:
  TempFolder folder_;
  const std::filesystem::path root_ = folder_.Path();
};

}  // namespace lumiglow::testing
