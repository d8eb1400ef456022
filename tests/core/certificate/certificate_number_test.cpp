// SPDX-License-Identifier: GPL-3.0-or-later
// Certificate numbers: the pattern language, and the counter that never gives a number twice,
// also to processes taking numbers at the same time.
#include "core/certificate/certificate_number.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/platform_error.h"
#include "support/scratch_folder.h"

namespace vemtra {
namespace {

using testing::ReadBytes;
using testing::ScratchFolderTest;

TEST(CertificateNumber, PatternFields) {
    struct Case {
        const char* pattern;
        unsigned long long n;
        const char* text;
    };
    // Expected texts for the year 2026. The width pads with zeros, so 17 at {n:05} is 00017, while
    // {yyyy} is replaced by the year passed in. Doubled braces stand for a single one, so {{lab}}
    // is plain text and no field.
    const Case cases[] = {
        {"VEM-{yyyy}-{n:05}", 17, "VEM-2026-00017"},
        {"{n}", 123456, "123456"},
        {"K{n:03}/{yyyy}", 7, "K007/2026"},
        {"{n:02}", 12345, "12345"},  // a width is a minimum
        {"{{lab}}-{n}", 1, "{lab}-1"},
    };
    for (const Case& c : cases) {
        // An empty text means that the pattern is accepted; otherwise it is the problem in words.
        EXPECT_EQ(CheckNumberPattern(c.pattern), "") << c.pattern;
        EXPECT_EQ(FormatCertificateNumber(c.pattern, 2026, c.n), c.text) << c.pattern;
    }
}

TEST(CertificateNumber, PatternsThatCouldRepeatANumberAreRefused) {
    // Without {n}, all certificates of one year would get the same number. A width of 0 or of two
    // digits is no known field, and neither is a brace without its partner. The offending piece is
    // quoted as it stands in the pattern.
    const std::pair<const char*, const char*> cases[] = {
        {"VEM-{yyyy}", "the pattern needs the field {n} once"},
        {"{n}-{n}", "the pattern needs the field {n} once"},
        {"{n:0}", "unknown field \"{n:0}\""},
        {"{n:010}", "unknown field \"{n:010}\""},
        {"{date}-{n}", "unknown field \"{date}\""},
        {"{n", "unknown field \"{\""},
        {"n}", "unknown field \"}\""},
    };
    for (const auto& [pattern, problem] : cases)
        EXPECT_NE(CheckNumberPattern(pattern).find(problem), std::string::npos)
            << pattern << ": " << CheckNumberPattern(pattern);
}

class CertificateCounter : public ScratchFolderTest {};

// The message of the PlatformError body throws, "" when it throws none.
template <typename Body>
std::string ErrorOf(Body&& body) {
    // Only a PlatformError is turned into text. Another exception passes through and fails the
    // test, so it cannot be mistaken for the expected refusal.
    try {
        body();
    } catch (const PlatformError& error) {
        return error.what();
    }
    return "";
}

TEST_F(CertificateCounter, CountsOnFromTheLastNumberKeptInTheFile) {
    const std::string counter = (folder_ / "counter.txt").string();
    EXPECT_EQ(NextCertificateNumber(counter), 1u);  // no file yet: the first number
    EXPECT_EQ(NextCertificateNumber(counter), 2u);
    // The file keeps the last number given, not the next one.
    EXPECT_EQ(ReadBytes(counter), "2\n");
    // Whatever number the file holds is counted on from, so a lab can set where its series goes
    // on: 41 gives 42.
    File("counter.txt", "41\n");
    EXPECT_EQ(NextCertificateNumber(counter), 42u);
    // Text that is no number must not be taken as 0, since counting would start again at 1 and
    // repeat numbers already given.
    File("counter.txt", "forty-one\n");
    EXPECT_NE(ErrorOf([&] { NextCertificateNumber(counter); }).find("holds no number"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(counter), "forty-one\n");  // left as it was
    EXPECT_NE(ErrorOf([&] {
                  NextCertificateNumber((folder_ / "no/such/counter").string());
              }).find("Cannot open the lock of the certificate counter"),
              std::string::npos);
}

// Two processes take numbers as fast as they can from one counter: together they get every
// number from 1 to 2 x count exactly once.
TEST_F(CertificateCounter, TwoProcessesNeverGetTheSameNumber) {
    const std::string counter = (folder_ / "counter.txt").string();
    constexpr int kCount = 150;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        // Both children are started before either is waited for, so that their turns at the
        // counter can overlap.
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            std::ofstream out(folder_ / ("taken-" + std::to_string(child)));
            // The numbers are written in the order received, which the sortedness check below
            // relies on.
            for (int i = 0; i < kCount; ++i) out << NextCertificateNumber(counter) << "\n";
            // Closed by hand because _exit runs no destructors, so buffered lines would be lost. A
            // failed write or close shows in the stream's state and becomes the exit status. The
            // child must end here, or it would go on with the parent's part of the test.
            out.close();
            ::_exit(out ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first. A child
        // killed by a signal fails here too.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A multiset, because a set would silently merge a number given twice.
    std::multiset<unsigned long long> taken;
    for (int child = 0; child < 2; ++child) {
        std::istringstream lines(ReadBytes(folder_ / ("taken-" + std::to_string(child))));
        unsigned long long n;
        std::vector<unsigned long long> own;
        while (lines >> n) own.push_back(n);
        EXPECT_EQ(own.size(), static_cast<std::size_t>(kCount));
        // Within one process the numbers must rise. Equal neighbours would pass this check, but
        // not the comparison with the expected multiset.
        EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
        taken.insert(own.begin(), own.end());
    }
    std::multiset<unsigned long long> expected;
    // From 1 to 300 for a count of 150, which rules out gaps as well as repeats.
    for (unsigned long long n = 1; n <= 2 * kCount; ++n) expected.insert(n);
    EXPECT_EQ(taken, expected);
    // The last number given is also the one kept: 300.
    EXPECT_EQ(ReadBytes(counter), std::to_string(2 * kCount) + "\n");
}

}  // namespace
}  // namespace vemtra
