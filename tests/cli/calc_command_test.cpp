// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra-calc as a process: loading, options, where the bytes go and the exit status.
#include <gtest/gtest.h>

#include "calc_process.h"
#include "core/input_document.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(VEMTRA_FIXTURES) / "conformance";

// Three points at 1st order, and the report expected for them.
const std::string kPointLines[] = {"-1 1", "1 1", "1 3"};
std::string PointsWith(const std::string& lineEnd) {
    std::string bytes;
    for (const std::string& line : kPointLines) bytes += line + lineEnd;
    return bytes;
}
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}
std::string ExpectedReport() {
    return ReadBytes(kCases / "expected" / "c080.out");
}

using CalcCommandTest = ScratchFolderTest;

// Every line end style, and a NUL that ends the text, load into the same three lines.
TEST_F(CalcCommandTest, LineEndsAndNulLoadAsOpenDoes) {
    const std::pair<const char*, std::string> inputs[] = {
        {"crlf", PointsWith("\r\n")},
        {"cr", PointsWith("\r")},
        {"lf", PointsWith("\n")},
        {"no final line end", PointsWith("\n").substr(0, PointsWith("\n").size() - 1)},
        {"nul", PointsWith("\r\n") + Bytes("\0garbage\r\nx y z\r\n")},
        {"nul inside a line", "-1 1\n1 1\n1 3" + Bytes("\0 4 5\n6\n")},
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const CalcOutcome outcome = RunCalc({"--order", "1", File("points.CID", bytes)});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, ExpectedReport());
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CalcCommandTest, StandardInputAndOutputFile) {
    const std::string input = File("points.CID", PointsWith("\r\n"));
    const CalcOutcome piped = RunCalc({"--order", "1", "-"}, input);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, ExpectedReport());

    const std::string output = (folder_ / "results.TXT").string();
    const CalcOutcome written = RunCalc({"--order=1", "--output", output, input});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(ReadBytes(output), ExpectedReport());
}

// --coefficients: every extended digit that matters, in %.20Le form, only after a report.
TEST_F(CalcCommandTest, Coefficients) {
    const CalcOutcome fitted =
        RunCalc({"--coefficients", "--order", "1", File("points.CID", PointsWith("\r\n"))});
    EXPECT_EQ(fitted.status, 0);
    EXPECT_EQ(fitted.out, "A[0] = 1.50000000000000000000e+00\nA[1] = 5.00000000000000000000e-01\n");
    EXPECT_EQ(fitted.err, "");

    // Three points on y = 2x + 1: the coefficients come out one unit in the last place away.
    const CalcOutcome inexact =
        RunCalc({"--coefficients", "--order", "1", File("line.CID", "0 1\n1 3\n2 5\n")});
    EXPECT_EQ(inexact.out,
              "A[0] = 9.99999999999999999892e-01\nA[1] = 2.00000000000000000022e+00\n");

    const std::string output = (folder_ / "coefficients.txt").string();
    const CalcOutcome inputError =
        RunCalc({"--coefficients", "--output", output, File("bad.CID", "1 2\nx\n")});
    EXPECT_EQ(inputError.status, 1);
    EXPECT_EQ(inputError.out, "");
    EXPECT_EQ(inputError.err, "ERROR in line #1: <x>\n");
    EXPECT_FALSE(fs::exists(output));

    const CalcOutcome stopped = RunCalc({"--coefficients", File("one.CID", "; one\n10 20\n")});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err, "Invalid floating point operation\n");
}

// The lines appended before a platform error are still written.
TEST_F(CalcCommandTest, PlatformErrorKeepsTheLinesSoFar) {
    const CalcOutcome outcome = RunCalc({File("one.CID", "; one\n10 20\n")});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "Invalid floating point operation\n");
    const std::string start = " ***  Tovrenik's Skorvel Vemtra 1.5 ***\r\n \r\n one\r\n";
    EXPECT_EQ(outcome.out.substr(0, start.size()), start);
    EXPECT_TRUE(outcome.out.ends_with("+0.000000\r\n\r\n"));
}

struct LoadFailure {
    const char* name;
    std::string file;
    std::string bytes;
    std::string message;  // "%s": the path as given
};

// A load that fails calculates nothing: the message, no output, status 2.
TEST_F(CalcCommandTest, LoadFailures) {
    const LoadFailure failures[] = {
        {"missing file", "", "", "Cannot open file %s"},
        {"empty IN header line", "probe.in", "H1\r\n\r\nH3\r\nH4\r\n;\r\n1 2\r\n",
         "Range check error"},
        {"IN file of three lines", "short.IN", "H1\nH2\nH3\n", "Range check error"},
    };
    for (const LoadFailure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const std::string path = failure.file.empty() ? (folder_ / "absent.CID").string()
                                                      : File(failure.file, failure.bytes);
        const CalcOutcome outcome = RunCalc({path});
        std::string message = failure.message;
        if (const auto at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, path);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, message + "\n");
    }
}

TEST_F(CalcCommandTest, FileOverTheEditorCapacity) {
    const fs::path path = folder_ / "large.CID";
    WriteBytes(path, "");
    fs::resize_file(path, kEditorCapacity + 1);
    const CalcOutcome outcome = RunCalc({path.string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Text exceeds memo capacity\n");
}

// Only "/" separates folders: an ".IN" folder does not make its file an IN file.
TEST_F(CalcCommandTest, InFileDecidedByTheNameAfterTheLastSlash) {
    fs::create_directories(folder_ / "v1.IN");
    const CalcOutcome outcome = RunCalc({File("v1.IN/probe", "H1\n")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ERROR in line #0: <H1>\n");
}

// 8-bit text passes through byte for byte, in comments and messages alike.
TEST_F(CalcCommandTest, EightBitText) {
    const CalcOutcome outcome = RunCalc({File("latin1.CID",
                                              "; Me\xdf"
                                              "f\xfchler\n\xb5 1\n")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ERROR : >\xb5< cannot be interpreted !\n");
    const CalcOutcome report = RunCalc({File("latin1.CID",
                                             "; Me\xdf"
                                             "f\xfchler\n")});
    const std::string start =
        " ***  Tovrenik's Skorvel Vemtra 1.5 ***\r\n \r\n Me\xdf"
        "f\xfchler\r\n";
    EXPECT_EQ(report.out.substr(0, start.size()), start);
}

TEST(CalcUsageTest, UsageErrorsAndHelp) {
    const std::vector<std::string> usageErrors[] = {
        {},
        {"--order", "6", "a.CID"},
        {"--order", "x", "a.CID"},
        {"--order"},
        {"--frobnicate", "a.CID"},
        {"a.CID", "b.CID"},
        {"--output", "a.CID"},
        {"--me-offset=1", "a.CID"},
    };
    for (const auto& args : usageErrors) {
        const CalcOutcome outcome = RunCalc(args);
        EXPECT_EQ(outcome.status, 64) << ::testing::PrintToString(args);
        EXPECT_EQ(outcome.out, "");
        // One line of its own and the way to the help, which stays out of view.
        EXPECT_TRUE(outcome.err.starts_with("vemtra-calc: ")) << outcome.err;
        const std::string tail = "\nTry 'vemtra-calc --help' for more information.\n";
        EXPECT_TRUE(outcome.err.ends_with(tail)) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - tail.size()) << outcome.err;
    }
    for (const char* option : {"--help", "-h"}) {
        const CalcOutcome help = RunCalc({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("usage: vemtra-calc")) << help.out;
        EXPECT_NE(help.out.find("\n  -h, --help "), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
    // The version the report's title carries; no input is needed, help still wins.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"--order", "9", "--version"}}) {
        const CalcOutcome version = RunCalc(args);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "vemtra-calc 1.5\n");
        EXPECT_EQ(version.err, "");
    }
    EXPECT_TRUE(RunCalc({"--version", "--help"}).out.starts_with("usage: vemtra-calc"));
}

// A reader that closes the pipe early (| head) ends the output without a complaint, also
// where SIGPIPE is ignored and the write fails with EPIPE.
TEST(CalcUsageTest, ClosedPipeEndsQuietly) {
    const auto folder = ScratchFolder("closed-pipe");
    std::string lines;
    for (int i = 0; i < 5000; ++i)
        lines += std::to_string(1000 + i) + " " + std::to_string(2 * i) + ".5\r\n";
    WriteBytes(folder / "long.CID", lines);
    const std::string command = "trap '' PIPE; '" + std::string(VEMTRA_CALC) + "' --format csv '" +
                                (folder / "long.CID").string() + "' | head -c 10 >/dev/null";
    const CalcOutcome outcome = vemtra::testing::RunProcess({"/bin/sh", "-c", command});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
}  // namespace vemtra::cli::testing
