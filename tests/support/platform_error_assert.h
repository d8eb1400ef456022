#pragma once
// "Throws this PlatformError with this message", for every suite:
//   EXPECT_TRUE(ThrowsPlatformError([&] { PowerInt(2, -1); }, kRangeCheckError));
// A failure tells what happened instead: another message, another exception, or none.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "core/platform_error.h"

namespace vemtra::testing {

template <typename Body>
::testing::AssertionResult ThrowsPlatformError(Body&& body, const std::string& message) {
    try {
        body();
    } catch (const PlatformError& error) {
        if (error.what() == message) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "threw PlatformError \"" << error.what() << "\", expected \"" << message << "\"";
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "threw another exception: " << error.what();
    }
    return ::testing::AssertionFailure() << "threw nothing, expected \"" << message << "\"";
}

}  // namespace vemtra::testing
