// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input files through the whole vemtra-calc process: each ends in its defined outcome,
// without a hang, and a text over the editor's capacity is refused before it is read whole
// (checked through the peak memory of the process).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "calc_process.h"
#include "core/input_document.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTitle = " ***  Tovrenik's Skorvel Vemtra 1.5 ***\r\n \r\n";
const std::string kErrorLine =
    "At least one error occurred at data input, re-edit data or remove line !\r\n";
constexpr std::size_t kHugeLine = 100u << 20;  // 100 MiB
// Far below the 100 MB of the largest input: a process that read it whole would pass this.
constexpr long kRefusalPeakKiB = 64 * 1024;
constexpr long kHugeLineKiB = 100 * 1024;
// Guards against a hang; an honest run of any case here takes well under a second or two.
constexpr auto kHangLimit = std::chrono::seconds(60);

struct Measured {
    std::string out, err;
    int status = -1;
    // The peak resident memory of the process. Before its exec it is a copy of this test
    // process, so the peak is at least what this process held then (inheritedKiB).
    long peakKiB = 0;
    long inheritedKiB = 0;
    double seconds = 0;
};

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

// What a pipe to standard input is fed with: chunk, repeated.
struct Feed {
    std::string chunk;
    std::size_t repeats = 0;
};

// Runs vemtra-calc with args; standard input is the file stdinPath, or a pipe fed from another
// thread (the process may stop reading early). The peak memory of the process includes what
// it inherited before its exec, so callers hold no large data while it runs.
Measured RunMeasured(const std::vector<std::string>& args, const std::string& stdinPath = "",
                     const Feed* stdinBytes = nullptr) {
    static int serial = 0;
    const fs::path stem =
        fs::temp_directory_path() /
        ("vemtra-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    const std::string outPath = stem.string() + ".out", errPath = stem.string() + ".err";
    int feed[2] = {-1, -1};
    if (stdinBytes && ::pipe2(feed, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    ::signal(SIGPIPE, SIG_IGN);  // the writer sees EPIPE when the process stops reading

    Measured measured;
    measured.inheritedKiB = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        const int in = stdinBytes
                           ? feed[0]
                           : ::open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(VEMTRA_CALC)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VEMTRA_CALC, argv.data());
        ::_exit(127);
    }
    std::thread writer;
    if (stdinBytes) {
        ::close(feed[0]);
        writer = std::thread([fd = feed[1], stdinBytes] {
            for (std::size_t r = 0; r < stdinBytes->repeats; ++r) {
                const std::string& chunk = stdinBytes->chunk;
                for (std::size_t done = 0; done < chunk.size();) {
                    const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
                    if (n <= 0) {
                        ::close(fd);
                        return;
                    }
                    done += static_cast<std::size_t>(n);
                }
            }
            ::close(fd);
        });
    }

    int raw = 0;
    rusage usage{};
    while (::wait4(pid, &raw, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() - start > kHangLimit) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &raw, 0, &usage);
            ADD_FAILURE() << "vemtra-calc did not finish within " << kHangLimit.count() << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    measured.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (writer.joinable()) writer.join();
    measured.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    measured.peakKiB = usage.ru_maxrss;
    measured.out = ReadBytes(outPath);
    measured.err = ReadBytes(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    ::testing::Test::RecordProperty("seconds", std::to_string(measured.seconds));
    ::testing::Test::RecordProperty("peak_kib", std::to_string(measured.peakKiB));
    return measured;
}

// What vemtra-calc holds at all (--version), measured once: about 4 MB, but near 36 MB in a
// sanitizer build, where reading up to the capacity also costs twice as much (about 30 MB).
long BaselinePeakKiB() {
    static const long baseline = RunMeasured({"--version"}).peakKiB;
    return baseline;
}

// The process did not hold the 100 MB input: its own peak stayed far below, unless what it
// inherited already hides it (then the bound says so). 40 MiB above the program's own start
// leaves room for the capacity's read and still far less than the input.
void ExpectNotReadWhole(const Measured& run) {
    const long bound =
        std::max({kRefusalPeakKiB, run.inheritedKiB + 4096, BaselinePeakKiB() + 40 * 1024});
    ASSERT_LT(bound, kHugeLineKiB) << "this test process is too large to tell";
    EXPECT_LT(run.peakKiB, bound);
}

std::vector<std::string> Lines(const std::string& text, char end = '\n') {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    return lines;
}

// The body a run with no points appends (order 0, no rows).
std::string EmptyBody() {
    return "\r\n   Offset :  no offset (0)\r\n\r\n   A[0] = +0.00000000E+0\r\n\r\n"
           "Line     Rawdata      Reference     Calculated     Difference\r\n" +
           std::string(62, '-') + "\r\n\r\n   Standard deviation : 0.000000E+00\r\n\r\n";
}

using HostileInputTest = ScratchFolderTest;

// An executable as input: its text ends at the first NUL, after the magic number and a few
// header bytes, which make one unreadable line. Its first mebibyte: with debug information the
// whole program is beyond the editor's capacity.
TEST_F(HostileInputTest, ExecutableFile) {
    const std::string binary = ReadBytes(VEMTRA_CALC).substr(0, 1u << 20);
    const std::string text = binary.substr(0, binary.find('\0'));
    ASSERT_TRUE(
        text.starts_with("\x7f"
                         "ELF"));
    ASSERT_EQ(text.find_first_of(" \r\n"), std::string::npos);
    const Measured run = RunMeasured({File("program", binary)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR in line #0: <" + text + ">\n");
    EXPECT_EQ(run.out, kErrorLine);
}

// Random bytes without NUL, a blank at least every 64 bytes (so no token reaches the 255
// limit): every line is an error of its own, and the run ends with the error line.
TEST_F(HostileInputTest, RandomBytes) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string bytes(1 << 20, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (i % 64 != 63) bytes[i] = static_cast<char>(byte(random));
    const Measured run = RunMeasured({File("garbage.CID", bytes)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kErrorLine);
    const std::vector<std::string> messages = Lines(run.err);
    EXPECT_GT(messages.size(), 1000u);
    for (const std::string& message : messages)
        ASSERT_TRUE(message.starts_with("ERROR")) << message.substr(0, 80);
}

// 100 MB without a line end, from a file and through standard input: refused with the
// capacity message, with no output, never holding the text whole.
TEST_F(HostileInputTest, HundredMegabyteLineIsRefusedUnread) {
    const Feed feed{std::string(1 << 20, '7'), kHugeLine >> 20};
    const fs::path path = folder_ / "line.CID";
    {
        std::ofstream file(path, std::ios::binary);
        for (std::size_t r = 0; r < feed.repeats; ++r) file << feed.chunk;
    }
    ASSERT_GT(fs::file_size(path), kEditorCapacity * 10);
    const Measured fromFile = RunMeasured({path.string()});
    const Measured fromPipe = RunMeasured({"-"}, "", &feed);
    for (const Measured* run : {&fromFile, &fromPipe}) {
        EXPECT_EQ(run->status, 2);
        EXPECT_EQ(run->out, "");
        EXPECT_EQ(run->err, "Text exceeds memo capacity\n");
        ExpectNotReadWhole(*run);
    }
}

// A device that never ends is refused like a file over the capacity, once that much has
// arrived; a folder cannot be opened as a file.
TEST_F(HostileInputTest, EndlessDeviceAndFolder) {
    const Measured endless = RunMeasured({"/dev/zero"});
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "Text exceeds memo capacity\n");
    ExpectNotReadWhole(endless);
    const Measured folder = RunMeasured({folder_.string()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "Cannot open file " + folder_.string() + "\n");
    EXPECT_EQ(folder.out, "");
}

// A million comment lines: over the capacity with ten bytes each, refused; within it with
// ";" alone, they all run, each giving an empty line before the report of no points.
TEST_F(HostileInputTest, MillionCommentLines) {
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) text += "; comment\n";
    ASSERT_GT(text.size(), kEditorCapacity);
    const std::string large = File("large.CID", text);
    std::string().swap(text);
    const Measured refused = RunMeasured({large});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "Text exceeds memo capacity\n");
    EXPECT_EQ(refused.out, "");

    for (int i = 0; i < 1'000'000; ++i) text += ";\r\n";
    const std::string comments = File("comments.CID", text);
    std::string().swap(text);
    const Measured run = RunMeasured({comments});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::string expected = kTitle;
    for (int i = 0; i < 1'000'000; ++i) expected += "\r\n";
    EXPECT_TRUE(run.out == expected + EmptyBody()) << run.out.size() << " bytes";
}

// The text stops at a NUL, in the middle of a line too: the rest is never seen.
TEST_F(HostileInputTest, NulInTheMiddle) {
    const std::string points = "1 2\r\n2 4\r\n3 6.5";
    const Measured cut = RunMeasured({File("cut.CID", points)});
    const std::pair<const char*, std::string> inputs[] = {
        {"after a line", points + std::string("\r\n\0abc 1 2\r\n9 9\r\n", 17)},
        {"inside a line", points + std::string("\0 7\r\nx\r\n", 8)},
    };
    EXPECT_EQ(cut.status, 0);
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const Measured run = RunMeasured({File("nul.CID", bytes)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, cut.out);
    }
}

struct RangeCase {
    const char* name;
    std::string text;
    int status;
    std::string err;
    std::string out;  // the whole output; empty: checked by the test itself
};

// Values at the edges of the extended range: what overflows stops the run where the overflow
// happens, keeping the lines so far; what underflows reads as a denormal or zero, silently.
TEST_F(HostileInputTest, EdgesOfTheExtendedRange) {
    const RangeCase cases[] = {
        {"beyond the range while reading", "1 2\r\n1e4933 1\r\n2 3\r\n", 2,
         "Floating point overflow\n", kTitle},
        {"twice the largest", "2e4932 1\r\n", 2, "Floating point overflow\n", kTitle},
        {"a square in the fit", "1e4932 1\r\n2 3\r\n", 2, "Floating point overflow\n", kTitle},
        {"largest value read", "1 1.18973149535723176502e4932\r\n1 1.1e4932\r\n", 2,
         "Floating point overflow\n", kTitle},
        {"denormals and negative zero", "1 1e-4940\r\n2 -2e-4945\r\n3 -0\r\n4 1e-5000\r\n", 0, "",
         ""},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured run = RunMeasured({"--order", "1", File("range.CID", c.text)});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out);
        }
    }
    // Too small to be normal: read without a message, shown as zero, with the "+" of a value
    // that is not negative (a negative zero is not).
    const Measured run = RunMeasured({"--order", "1", File("range.CID", cases[4].text)});
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 17u);
    const char* const references[] = {"          +0", "           0", "          +0",
                                      "          +0"};
    for (int row = 1; row <= 4; ++row) {
        const std::string& line = lines[9 + row];
        EXPECT_EQ(line.substr(0, 4), "  " + std::to_string(row) + ":") << line;
        EXPECT_EQ(line.substr(20, 12), references[row - 1]) << line;
    }
    EXPECT_EQ(run.out.find("NAN"), std::string::npos);
    EXPECT_EQ(run.out.find("INF"), std::string::npos);
}

// Texts that C-style readers take as numbers are outside the reader's syntax.
TEST_F(HostileInputTest, ForeignNumberSyntaxIsRejected) {
    const char* const tokens[] = {"nan",   "NaN",   "inf",      "-INF",        "infinity",
                                  "0x1p3", "0x1F",  "1e",       "1.5.2",       "--1",
                                  "1,5",   "1_000", "\xd9\xa1", "\xef\xbc\x91"};
    for (const char* token : tokens) {
        SCOPED_TRACE(token);
        const Measured run =
            RunMeasured({File("syntax.CID", std::string("1 ") + token + "\r\n2 3\r\n")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("ERROR : >") + token + "< cannot be interpreted !\n");
        EXPECT_EQ(run.out, kErrorLine);
    }
}

// The 8-bit limits of the line scan and the size of the arrays stop the run with their
// platform errors, keeping the opening lines.
TEST_F(HostileInputTest, LimitsOfTheScan) {
    std::string manyTokens;
    for (int i = 0; i < 256; ++i) manyTokens += "a ";
    std::string manyPoints;
    for (int i = 0; i < 6146; ++i) manyPoints += std::to_string(i) + " 1\n";
    const std::pair<std::string, const char*> cases[] = {
        {std::string(255, '1') + " 2\n", "Range check error\n"},
        {"1 " + std::string(255, '2') + "\n", "Range check error\n"},
        {manyTokens + "\n", "Integer overflow\n"},
        {manyPoints, "Range check error\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const Measured run = RunMeasured({File("limits.CID", text)});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(run.out, kTitle);
    }
}

}  // namespace
}  // namespace vemtra::cli::testing
