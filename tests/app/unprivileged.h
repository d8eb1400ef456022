// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root ignores permission bits, so permission cases run in a second run of this test binary
// as the unprivileged user "nobody". Such tests are named Unprivileged*.* and skip under root.
#include <gtest/gtest.h>
#include <unistd.h>

#define SKIP_UNLESS_UNPRIVILEGED()                                             \
    do {                                                                       \
        if (::geteuid() == 0)                                                  \
            GTEST_SKIP() << "permission case: run as an unprivileged user by " \
                            "PermissionCases.HoldForAnUnprivilegedUser";       \
    } while (0)
