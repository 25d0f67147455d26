// A test that needs a tool the test script installs (Xvfb, a Pulse server,
// olad, a browser...) skips where the tool is missing, with the reason. Under
// CI=true the test script has installed every tool, so a missing one is an
// install step gone wrong: the test fails instead of hiding it.
//
//   if (!HaveX()) LUMIGLOW_SKIP_WITHOUT_TOOL() << "no X server";
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace lumiglow::testing {

inline bool MissingToolsFail() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

inline ::testing::TestPartResult::Type MissingToolResult() {
  return MissingToolsFail() ? ::testing::TestPartResult::kFatalFailure
                            : ::testing::TestPartResult::kSkip;
}

inline const char* MissingToolNote() {
  return MissingToolsFail() ? "CI=true and a tool the test script installs is missing" : "";
}

}  // namespace lumiglow::testing

#define LUMIGLOW_SKIP_WITHOUT_TOOL()                                                   \
  return GTEST_MESSAGE_AT_(__FILE__, __LINE__, ::lumiglow::testing::MissingToolNote(), \
                           ::lumiglow::testing::MissingToolResult())
