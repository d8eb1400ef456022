// SPDX-License-Identifier: GPL-3.0-or-later
// The file loader on any bytes and any name. Properties: the loader gives back every byte, from
// a regular file and from a pipe; the lines hold no line end and no NUL; the text that reaches
// the editor stops at the first NUL; saving writes each CR LF, CR and LF as CR LF, so a loaded
// then saved text is byte-identical when its line ends are all CR LF and it has no NUL, and
// loading the saved bytes gives the same lines; the IN conversion replaces exactly what it
// should or stops with "Range check error" at the first empty or missing header line; the
// extension, the IN test and the results file name follow the name.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "core/input_document.h"
#include "core/platform_error.h"
#include "fuzz_check.h"

namespace {

using vemtra::DocumentText;
using vemtra::fuzz::Shown;

// Every CR LF, lone CR and lone LF as CR LF.
std::string WithCrLf(std::string_view bytes) {
    std::string result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            result += "\r\n";
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            result += bytes[i];
        }
    }
    return result;
}

std::string ReadThroughFile(const std::string& bytes) {
    static const int fd = memfd_create("vemtra-fuzz-input", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "memfd_create");
    FUZZ_CHECK(ftruncate(fd, 0) == 0, "ftruncate");
    FUZZ_CHECK(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
               "pwrite");
    return vemtra::ReadInputFile("/proc/self/fd/" + std::to_string(fd));
}

// Through standard input ("-"), which is a pipe here: no size is known in advance.
std::string ReadThroughPipe(const std::string& bytes) {
    // With standard input closed, the pipe itself would become descriptor 0 and be closed
    // below: give it a descriptor first.
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) FUZZ_CHECK(open("/dev/null", O_RDONLY) == 0, "stdin");
    int ends[2];
    FUZZ_CHECK(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    FUZZ_CHECK(write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
               "write to pipe");
    close(ends[1]);
    const int savedInput = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    std::string read = vemtra::ReadInputFile("-");
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    return read;
}

void CheckSplit(const std::string& bytes) {
    const std::string context = "bytes: " + Shown(bytes);
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\0'));
    const DocumentText document = vemtra::SplitDocumentText(bytes);

    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lineEnds;
    const bool endsWithBreak = !text.empty() && (text.back() == '\r' || text.back() == '\n');
    FUZZ_CHECK(document.endsWithLineBreak == endsWithBreak, context);
    FUZZ_CHECK(document.lines.size() == lineEnds + (text.empty() || endsWithBreak ? 0 : 1),
               context + " lines: " + std::to_string(document.lines.size()));
    for (const std::string& line : document.lines)
        FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                   context + " line: " + Shown(line));

    const std::string saved = vemtra::DocumentFileBytes(document);
    FUZZ_CHECK(saved == WithCrLf(text), context + " saved: " + Shown(saved));
    if (text.size() == bytes.size() && WithCrLf(bytes) == bytes)
        FUZZ_CHECK(saved == bytes, context + " CR LF text not saved byte for byte");
    const DocumentText reloaded = vemtra::SplitDocumentText(saved);
    FUZZ_CHECK(reloaded.lines == document.lines &&
                   reloaded.endsWithLineBreak == document.endsWithLineBreak,
               context + " saved text loads differently");

    // The IN conversion.
    DocumentText converted = document;
    int replaced = -1;
    std::string error;
    try {
        vemtra::ConvertInDocument(converted, replaced);
    } catch (const vemtra::PlatformError& caught) {
        error = caught.what();
    }
    std::size_t firstBad = 0;
    while (firstBad < 4 && firstBad < document.lines.size() && !document.lines[firstBad].empty())
        ++firstBad;
    const bool fails = firstBad < 4;
    FUZZ_CHECK(error == (fails ? vemtra::kRangeCheckError : ""), context + " IN error: " + error);
    const std::size_t headers = fails ? firstBad : 4;
    int expectedReplaced = static_cast<int>(headers);
    bool fifth = false;
    if (!fails && (document.lines.size() > 4 || document.endsWithLineBreak)) {
        fifth = true;
        ++expectedReplaced;
    }
    FUZZ_CHECK(replaced == expectedReplaced, context + " replaced " + std::to_string(replaced));
    FUZZ_CHECK(converted.lines.size() ==
                   document.lines.size() + (fifth && document.lines.size() == 4 ? 1 : 0),
               context + " IN line count");
    for (std::size_t i = 0; i < converted.lines.size(); ++i) {
        const std::string& line = converted.lines[i];
        if (i < headers) {
            const std::string& original = document.lines[i];
            FUZZ_CHECK(line == ";" + original.substr(1, 4095), context + " header " + Shown(line));
        } else if (i == 4 && fifth) {
            FUZZ_CHECK(line == ";", context + " fifth line " + Shown(line));
        } else {
            FUZZ_CHECK(line == document.lines[i], context + " line changed: " + Shown(line));
        }
    }
}

void CheckName(const std::string& name) {
    const std::string context = "name: " + Shown(name);
    const std::size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos)
        extension = name.substr(dot);
    FUZZ_CHECK(vemtra::FileExtension(name) == extension, context);
    std::string upper = extension;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    FUZZ_CHECK(vemtra::IsInFileName(name) == (upper == ".IN"), context);
    FUZZ_CHECK(
        vemtra::ResultsFileName(name) == name.substr(0, name.size() - extension.size()) + ".TXT",
        context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string name = provider.ConsumeRandomLengthString(64);
    const bool throughPipe = provider.ConsumeBool();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    CheckName(name);
    CheckSplit(bytes);
    if (bytes.size() <= 60000) {  // a pipe holds 64 KiB without a reader
        const std::string read = throughPipe ? ReadThroughPipe(bytes) : ReadThroughFile(bytes);
        FUZZ_CHECK(read == bytes, "loader changed the bytes: " + Shown(read));
    }
    return 0;
}
