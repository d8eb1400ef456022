// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exit statuses of both programs' command lines (vemtra-calc, vemtra --export-plots).
namespace vemtra {

enum ExitStatus : int {
    kExitReport = 0,
    kExitInputError = 1,
    kExitSelfTestFailed = 1,
    kExitPlatformError = 2,
    kExitRefused = 3,  // a reading refused, or no exact coefficients (singular)
    kExitUsage = 64,
};

}  // namespace vemtra
