// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files as bytes, for tests that compare what was written.
//   ReadBytes(path of a file holding "1 2\r\n") -> "1 2\r\n"
//   ReadBytes(path where no regular file is)   -> "<no file>"  (tells "none" from "empty")
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vemtra::testing {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "<no file>";
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vemtra::testing
