/*
 * Checks that the trace writer's number helpers, AppendNineDigits and AppendInteger, write exactly
 * the bytes snprintf gives for "%.9g" and PRId64. Each helper writes into a 64-char buffer, and
 * its return value, taken with the buffer's start, bounds the text compared.
 */
#include "app/headless/trace_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace lumiglow {
namespace {

// The reference text comes from the C library itself, so any difference in rounding, exponent form
// or the spelling of inf and nan shows up.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Nine(double value) {
  char text[64];
  return std::string(text, AppendNineDigits(text, value));
}

// Traces written before and after must compare byte for byte: every band level
// a float can hold reads as printf's "%.9g" did.
TEST(TraceNumberTest, NineDigitsReadAsPrintfDid) {
  // The fixed values cover the awkward spots: signed zero, FLT_MIN/8 as a subnormal, the switch to
  // exponent form between 1e-5 and 1e-4 and between nine and ten integer digits, and infinities
  // and NaNs of both signs.
  const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.1f, 30.0, 1e-5, 1e-4, 123456789.0, 1234567890.0,
                          1e21, FLT_MIN, FLT_MIN / 8, FLT_MAX, -FLT_MAX, 0.5f * 35 * 2.2f,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};
  for (const double value : cases) EXPECT_EQ(Nine(value), Printf("%.9g", value)) << value;

  // A fixed seed makes any failing bit pattern reproducible; random 32-bit patterns taken as
  // floats reach every exponent, subnormals and NaN payloads, and ASSERT stops at the first
  // mismatch rather than reporting thousands.
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    ASSERT_EQ(Nine(value), Printf("%.9g", value)) << "bits " << bits;
  }
}

TEST(TraceNumberTest, IntegersReadAsPrintfDid) {
  // int64 min is included because its magnitude cannot be held as a positive int64.
  for (const int64_t value : {int64_t{0}, int64_t{-1}, int64_t{18}, int64_t{32768},
                              std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()}) {
    char text[64], expected[64];
    std::snprintf(expected, sizeof expected, "%" PRId64, value);
    EXPECT_EQ(std::string(text, AppendInteger(text, value)), expected);
  }
}

}  // namespace
}  // namespace lumiglow
