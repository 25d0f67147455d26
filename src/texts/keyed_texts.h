// One table of texts that a language file can replace: each under its key
// (group MainWin, "acN") with its built-in Russian text. The window's texts,
// the keyboard's notices, the input line and the web page each keep such a
// table. Texts are Windows-1251, as in the files; the source holds the
// built-in ones as UTF-8.
//
// Thread-safe: the worker reads the effect messages' texts while the window
// applies a language.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>

#include "texts/cp1251.h"

namespace lumiglow {

struct KeyedText {
  const char* key;      // "ac8"
  const char* russian;  // the built-in text, UTF-8
};

template <typename Which, std::size_t N, const std::array<KeyedText, N>& kTable>
class KeyedTexts {
 public:
  static constexpr std::size_t kCount = N;
  using Key = Which;

  KeyedTexts() { ResetToBuiltIn(); }
  KeyedTexts(const KeyedTexts& other) : texts_(other.Copy()) {}
  KeyedTexts& operator=(const KeyedTexts& other) {
    if (this != &other) {
      auto texts = other.Copy();
      std::lock_guard lock(mutex_);
      texts_ = std::move(texts);
    }
    return *this;
  }

  void ResetToBuiltIn() {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < N; ++i) texts_[i] = Cp1251FromUtf8(kTable[i].russian);
  }
  std::string Get(Which which) const {
    std::lock_guard lock(mutex_);
    return texts_[Index(which)];
  }
  void Set(Which which, std::string text) {
    std::lock_guard lock(mutex_);
    texts_[Index(which)] = std::move(text);
  }
  std::string Utf8(Which which) const { return Utf8FromCp1251(Get(which)); }

  static const char* KeyOf(Which which) { return kTable[Index(which)].key; }
  static std::string BuiltIn(Which which) { return Cp1251FromUtf8(kTable[Index(which)].russian); }

 private:
  static std::size_t Index(Which which) { return static_cast<std::size_t>(which); }
  std::array<std::string, N> Copy() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

  mutable std::mutex mutex_;
  std::array<std::string, N> texts_;
};

}  // namespace lumiglow
