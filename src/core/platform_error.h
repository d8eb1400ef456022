// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The errors that abandon a command: the window shows them in its error box, the
// command line prints them. Texts are the ones users and scripts see.
#include <stdexcept>
#include <string>

namespace vemtra {

inline constexpr const char* kRangeCheckError = "Range check error";
inline constexpr const char* kIntegerOverflow = "Integer overflow";
inline constexpr const char* kFloatingPointOverflow = "Floating point overflow";
inline constexpr const char* kInvalidFloatingPointOperation = "Invalid floating point operation";
inline constexpr const char* kFloatingPointDivisionByZero = "Floating point division by zero";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kTextExceedsMemoCapacity = "Text exceeds memo capacity";
inline constexpr const char* kStreamWriteError = "Stream write error";

class PlatformError : public std::runtime_error {
  public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void RaiseRangeCheck() {
    throw PlatformError(kRangeCheckError);
}
[[noreturn]] inline void RaiseIntegerOverflow() {
    throw PlatformError(kIntegerOverflow);
}

inline std::string CannotOpenFile(const std::string& name) {
    return "Cannot open file " + name;
}
inline std::string CannotCreateFile(const std::string& name) {
    return "Cannot create file " + name;
}

// The error box shows the message with a full stop added when its last character sorts
// after ".".
inline std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace vemtra
