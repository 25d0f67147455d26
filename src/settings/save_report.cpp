/*
 * Holds one process-wide Reporter, guarded by its mutex: the current texts, the listener and the
 * (path, line) pairs already told. ReportSaveFailure builds the line under the lock and returns
 * when that pair was told before. Otherwise it writes the line to standard error and calls the
 * listener after releasing the lock. ReportSaved drops every pair of a path, so that file's next
 * failure is told again.
 */
#include "settings/save_report.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "texts/cp1251.h"
#include "texts/ui_texts.h"

namespace lumiglow {
namespace {

struct Reporter {
  std::mutex mutex;
  SaveReportTexts texts = SaveReportTextsOf(UiTexts());
  SaveFailureListener listener;
  // Keyed on the line as well as the path, so the same file failing for a new reason, or in a
  // newly applied language, is told again.
  std::set<std::pair<std::string, std::string>> told;  // path, line
};

Reporter& TheReporter() {
  // A function-local static, built with the built-in texts on the first call from any thread.
  static Reporter reporter;
  return reporter;
}

std::string Reason(const SaveReportTexts& texts, const SaveError& error) {
  switch (error.kind) {
    case SaveError::Kind::kNotRegularFile:
      return Utf8FromCp1251(texts.not_regular);
    case SaveError::Kind::kOtherOwner:
      return Utf8FromCp1251(texts.other_owner);
    case SaveError::Kind::kWriteProtected:
      return Utf8FromCp1251(texts.write_protected);
    case SaveError::Kind::kOutsideFolder:
      return Utf8FromCp1251(texts.outside_folder);
    case SaveError::Kind::kInUse:
      return Utf8FromCp1251(texts.in_use);
    case SaveError::Kind::kSystem:
      break;
  }
  // kSystem falls through to the system text for the errno; the returned pointer is copied into
  // the string before buffer goes out of scope.
  char buffer[256];
  return strerror_r(error.error, buffer, sizeof buffer);
}

std::string Line(const SaveReportTexts& texts, const std::string& path, const SaveError& error) {
  return Utf8FromCp1251(texts.not_saved) + " " + path + ": " + Reason(texts, error);
}

}  // namespace

SaveReportTexts SaveReportTextsOf(const UiTexts& texts) {
  return {texts.Get(UiText::kNotSaved),      texts.Get(UiText::kNotRegularFile),
          texts.Get(UiText::kOtherOwner),    texts.Get(UiText::kWriteProtected),
          texts.Get(UiText::kOutsideFolder), texts.Get(UiText::kInUse)};
}

void SetSaveReportTexts(SaveReportTexts texts) {
  std::lock_guard lock(TheReporter().mutex);
  TheReporter().texts = std::move(texts);
}

void SetSaveFailureListener(SaveFailureListener listener) {
  std::lock_guard lock(TheReporter().mutex);
  TheReporter().listener = std::move(listener);
}

std::string SaveFailureLine(const std::string& path, const SaveError& error) {
  std::lock_guard lock(TheReporter().mutex);
  return Line(TheReporter().texts, path, error);
}

void ReportSaveFailure(const std::string& path, const SaveError& error) {
  Reporter& reporter = TheReporter();
  SaveFailureListener listener;
  std::string line;
  {
    std::lock_guard lock(reporter.mutex);
    line = Line(reporter.texts, path, error);
    if (!reporter.told.emplace(path, line).second) return;
    // Copied so that it runs after the lock is released; a listener calling back into these
    // functions would otherwise block on the mutex.
    listener = reporter.listener;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  if (listener) listener(line);
}

void ReportSaved(const std::string& path) {
  Reporter& reporter = TheReporter();
  std::lock_guard lock(reporter.mutex);
  std::erase_if(reporter.told, [&](const auto& told) { return told.first == path; });
}

}  // namespace lumiglow
