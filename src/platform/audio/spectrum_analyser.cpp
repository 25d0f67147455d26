#include "platform/audio/spectrum_analyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>

#include "engine/round_even.h"

namespace lumiglow {
namespace {
std::mutex& PlannerMutex() {
  static std::mutex mutex;  // FFTW's planner is not thread-safe
  return mutex;
}

// The per-cycle loops, built for AVX2 too and picked at load time. Without FMA
// the wider code rounds exactly as the plain one: the values do not change.
// The loader picks through a resolver that runs before a sanitizer's runtime
// is ready, so sanitized builds keep the one plain version. Other processors
// than x86-64 have no AVX2; arm64's baseline already has its vector unit.
#if defined(LUMIGLOW_SANITIZED) || !defined(__x86_64__)
#define LUMIGLOW_VECTOR_CLONES
#else
#define LUMIGLOW_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// Eight floats in one vector register (two on processors with 128-bit vectors).
using Floats8 = float __attribute__((vector_size(32)));
using Bits8 = uint32_t __attribute__((vector_size(32)));

// The largest |sample|, in sixteen lanes written as vectors: the compiler does
// not vectorise a plain maximum that must keep NaN's rules. `a > m ? a : m` is
// what each lane did before, NaN included; a maximum does not depend on the
// order it is taken in.
LUMIGLOW_VECTOR_CLONES float PeakOf(const float* samples, std::size_t count) {
  constexpr std::size_t kLanes = 16;
  Floats8 low = {}, high = {};
  Bits8 magnitude_bits = {};
  magnitude_bits += 0x7FFFFFFFu;
  std::size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Floats8 a, b;
    std::memcpy(&a, samples + i, sizeof a);
    std::memcpy(&b, samples + i + 8, sizeof b);
    a = reinterpret_cast<Floats8>(reinterpret_cast<Bits8>(a) & magnitude_bits);
    b = reinterpret_cast<Floats8>(reinterpret_cast<Bits8>(b) & magnitude_bits);
    low = a > low ? a : low;
    high = b > high ? b : high;
  }
  float peak = 0.0f;
  for (; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  for (std::size_t l = 0; l < 8; ++l) peak = std::max(peak, std::max(low[l], high[l]));
  return peak;
}

LUMIGLOW_VECTOR_CLONES void ApplyWindow(const float* window, const float* hann, float* out) {
  for (std::size_t n = 0; n < kWindowSize; ++n) out[n] = window[n] * hann[n];
}

LUMIGLOW_VECTOR_CLONES void Magnitudes(const fftwf_complex* out, float* magnitudes) {
  constexpr float kScale = 1.0f / static_cast<float>(kWindowSize);
  for (std::size_t k = 0; k < kWindowSize / 2; ++k) {
    magnitudes[k] = std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) * kScale;
  }
}

}  // namespace

uint32_t LevelWordOf(const float* samples, std::size_t count) {
  const float peak = PeakOf(samples, count);
  const uint32_t level =
      static_cast<uint32_t>(std::min(RoundEven(static_cast<double>(peak) * 32768.0), 32768));
  return (level & 0xFFFFu) | (level << 16);
}

SpectrumAnalyser::SpectrumAnalyser() {
  std::lock_guard lock(PlannerMutex());
  input_ = fftwf_alloc_real(kWindowSize);
  output_ = fftwf_alloc_complex(kWindowSize / 2 + 1);
  hann_ = fftwf_alloc_real(kWindowSize);
  for (std::size_t n = 0; n < kWindowSize; ++n) {
    hann_[n] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / kWindowSize));
  }
  plan_ = fftwf_plan_dft_r2c_1d(static_cast<int>(kWindowSize), input_,
                                static_cast<fftwf_complex*>(output_), FFTW_ESTIMATE);
}

SpectrumAnalyser::~SpectrumAnalyser() {
  std::lock_guard lock(PlannerMutex());
  fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
  fftwf_free(input_);
  fftwf_free(output_);
  fftwf_free(hann_);
}

void SpectrumAnalyser::Compute(const float* window, float* magnitudes) {
  ApplyWindow(window, hann_, input_);
  fftwf_execute(static_cast<fftwf_plan>(plan_));
  Magnitudes(static_cast<const fftwf_complex*>(output_), magnitudes);
}

}  // namespace lumiglow
