/*
 * Keeps the remote's access token in a file in the data folder. A kept token is reused only when
 * the file is the user's own regular file with no group or other permission bits and holds exactly
 * 32 lowercase hex digits. Otherwise 16 fresh random bytes are hex-encoded, written to a temporary
 * file and renamed into place. TokensMatch compares a client's text against it.
 */
#include "web/web_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumiglow {
namespace {

constexpr std::size_t kTokenLength = 32;  // hex digits: 128 bits

bool LooksLikeToken(const std::string& text) {
  if (text.size() != kTokenLength) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string ReadKeptToken(const std::string& path) {
  // O_NOFOLLOW makes a symbolic link at the path fail to open, and fstat checks the opened
  // descriptor itself, so the checks and the read concern the same file.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  std::string text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
      (info.st_mode & 077) == 0) {
    // Two spare bytes let a trailing CRLF fit; if the file holds anything else past the 32 digits,
    // the text stays over 32 characters and fails LooksLikeToken.
    char buffer[kTokenLength + 2];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) text.assign(buffer, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  }
  close(fd);
  return LooksLikeToken(text) ? text : std::string();
}

std::string NewToken() {
  unsigned char bytes[kTokenLength / 2];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // getrandom may return fewer bytes than asked or be interrupted; EINTR retries, any other
    // error yields an empty token, which the caller turns into an error.
    if (n < 0 && errno != EINTR) return {};
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

}  // namespace

std::string LoadOrMakeWebToken(const std::string& folder, std::string& error) {
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kWebTokenFile;
  std::string token = ReadKeptToken(path);
  if (!token.empty()) return token;
  token = NewToken();
  std::string temp = path + ".XXXXXX";
  const int fd = token.empty() ? -1 : mkstemp(temp.data());  // mkstemp makes it 0600
  if (fd < 0) {
    error = "cannot keep the web token in '" + path + "': " + std::strerror(errno);
    return {};
  }
  const std::string line = token + "\n";
  const bool written =
      write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
  close(fd);
  // The rename replaces a link or someone else's file by name, never writes through it.
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot keep the web token in '" + path + "': " + std::strerror(errno);
    unlink(temp.c_str());
    return {};
  }
  return token;
}

bool TokensMatch(std::string_view given, std::string_view token) {
  if (token.empty()) return false;
  // A length mismatch marks a difference up front, yet the loop still runs over the whole token,
  // so the time taken depends only on the token's length.
  unsigned char difference = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < token.size(); ++i)
    difference |= static_cast<unsigned char>(token[i] ^ (i < given.size() ? given[i] : 0));
  return difference == 0;
}

}  // namespace lumiglow
