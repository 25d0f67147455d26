// Saves that did not happen: one line on standard error naming the file and
// the reason, and the same line to a listener (the window's tray message).
// A failure that repeats (the same file, the same reason: a write-protected
// setting.dat rewritten at every window move) is told once, until that file
// is saved again.
#pragma once

#include <functional>
#include <string>

namespace lumiglow {

struct SaveError {
  enum class Kind {
    kSystem,          // `error` holds the errno
    kNotRegularFile,  // a folder, device, pipe or dangling link
    kOtherOwner,      // the file or the link to it is another user's
    kWriteProtected,  // no write permission, or held by another opener
    kOutsideFolder,   // the name would leave the data folder
    kInUse,           // another thread of the program held it too long
  };
  Kind kind = Kind::kSystem;
  int error = 0;

  static SaveError System(int error) { return {Kind::kSystem, error}; }
  bool operator==(const SaveError&) const = default;
};

// The texts of the line (8-bit), as the applied language gives them; the
// built-in ones until then.
struct SaveReportTexts {
  std::string not_saved;  // "Не сохранён файл"
  std::string not_regular, other_owner, write_protected, outside_folder, in_use;
};
class UiTexts;
SaveReportTexts SaveReportTextsOf(const UiTexts& texts);
void SetSaveReportTexts(SaveReportTexts texts);

// Called with the line (UTF-8, no line break) after it went to standard error.
// Any thread may report; the listener must not open a preference file.
using SaveFailureListener = std::function<void(const std::string& line)>;
void SetSaveFailureListener(SaveFailureListener listener);

// The line (UTF-8) for a failed save of `path` (a file-system name).
std::string SaveFailureLine(const std::string& path, const SaveError& error);
void ReportSaveFailure(const std::string& path, const SaveError& error);
// `path` was saved: its next failure is told again.
void ReportSaved(const std::string& path);

}  // namespace lumiglow
