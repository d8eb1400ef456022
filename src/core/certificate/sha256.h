// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 of bytes as 64 lower-case hex digits, as sha256sum prints it (libnettle):
//   Sha256Hex("abc") -> "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#include <string>
#include <string_view>

namespace vemtra {

std::string Sha256Hex(std::string_view bytes);

}  // namespace vemtra
