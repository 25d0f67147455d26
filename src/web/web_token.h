// The web remote's token: made once, kept in the data folder in a file only
// the user can read, and asked of every client when the remote listens on an
// address other machines can reach.
#pragma once

#include <string>
#include <string_view>

namespace lumiglow {

inline constexpr const char* kWebTokenFile = "web_token";

// Reads the token kept in `folder`; makes and keeps a new one when there is
// none, or when the file is not the user's own regular file readable by the
// user alone. Empty with `error` set when no token can be kept.
std::string LoadOrMakeWebToken(const std::string& folder, std::string& error);

// Compares in time independent of where the texts differ.
bool TokensMatch(std::string_view given, std::string_view token);

}  // namespace lumiglow
