// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_number.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "core/document_file.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

// What FieldAt finds at a brace. CheckNumberPattern and FormatCertificateNumber both step through
// the pattern with it, so they agree on where each field starts and ends.
struct Field {
    enum Kind { Literal, Number, Year, Bad } kind = Bad;
    int width = 0;
    std::size_t length = 0;  // characters of the pattern it takes
};

// The field that starts at pattern[i] == '{' (or the brace pair "{{", "}}").
Field FieldAt(std::string_view pattern, std::size_t i) {
    // Doubled braces are tested first, so "{{n}}" is a literal brace, the letter n and a literal
    // brace, not a field.
    if (pattern.substr(i, 2) == "{{" || pattern.substr(i, 2) == "}}") return {Field::Literal, 0, 2};
    if (pattern[i] == '}') return {Field::Bad, 0, 1};
    const std::size_t end = pattern.find('}', i);
    if (end == std::string_view::npos) return {Field::Bad, 0, 1};
    const std::string_view inside = pattern.substr(i + 1, end - i - 1);
    const std::size_t length = end - i + 1;
    if (inside == "n") return {Field::Number, 0, length};
    if (inside == "yyyy") return {Field::Year, 0, length};
    // The width is one digit, 1 to 9, and one more zero before it changes nothing: {n:005} means
    // the same as {n:05}, while {n:010} is Bad.
    if (inside.size() == 5 && inside.substr(0, 3) == "n:0" && inside[3] == '0' &&
        inside[4] >= '1' && inside[4] <= '9')
        return {Field::Number, inside[4] - '0', length};
    if (inside.size() == 4 && inside.substr(0, 3) == "n:0" && inside[3] >= '1' && inside[3] <= '9')
        return {Field::Number, inside[3] - '0', length};
    return {Field::Bad, 0, length};
}

// Closes its descriptor on every way out of the scope, exceptions included. Copying is deleted
// because two owners would close the same descriptor twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads errno, so it has to be called straight after the failed system call, before anything else
// can change it.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw PlatformError("Cannot " + what + " the certificate counter " + path + ": " +
                        std::strerror(errno));
}

}  // namespace

std::string CheckNumberPattern(std::string_view pattern) {
    int numbers = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '{' && pattern[i] != '}') {
            ++i;
            continue;
        }
        const Field field = FieldAt(pattern, i);
        if (field.kind == Field::Bad)
            return "the pattern has an unknown field \"" +
                   std::string(pattern.substr(i, field.length)) +
                   "\" (known: {n}, {n:05}, {yyyy}, {{, }})";
        if (field.kind == Field::Number) ++numbers;
        i += field.length;
    }
    if (numbers != 1) return "the pattern needs the field {n} once";
    return {};
}

std::string FormatCertificateNumber(std::string_view pattern, int year, unsigned long long n) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '{' && pattern[i] != '}') {
            text += pattern[i++];
            continue;
        }
        const Field field = FieldAt(pattern, i);
        switch (field.kind) {
            case Field::Literal:
                text += pattern[i];
                break;
            case Field::Number: {
                const std::string digits = std::to_string(n);
                // The width is a minimum: 17 at width 5 gets three zeros and gives 00017, while
                // 123456 keeps its six digits.
                if (static_cast<int>(digits.size()) < field.width)
                    text.append(field.width - digits.size(), '0');
                text += digits;
                break;
            }
            case Field::Year:
                text += std::to_string(year);
                break;
            case Field::Bad:
                text += pattern.substr(i, field.length);
                break;
        }
        i += field.length;
    }
    return text;
}

unsigned long long NextCertificateNumber(const std::string& counterPath) {
    // The lock sits on a file of its own because each write replaces the counter file; a lock on
    // the replaced file would no longer keep other runs out.
    const std::string lockPath = counterPath + ".lock";
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.get() < 0) Fail("open the lock of", counterPath);
    // Zeroed, so l_start and l_len are 0, which with SEEK_SET covers the whole file whatever its
    // length.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int locked;
    // F_SETLKW waits until the other holder is done; a signal can end the wait early with EINTR,
    // and then it starts again.
    do {
        locked = ::fcntl(lock.get(), F_SETLKW, &whole);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) Fail("lock", counterPath);

    // Read under the lock; the lock ends when the descriptor closes.
    std::string text;
    {
        Fd counter(::open(counterPath.c_str(), O_RDONLY | O_CLOEXEC));
        // A missing counter is no error: text stays empty, last stays 0 and the first number given
        // is 1.
        if (counter.get() < 0 && errno != ENOENT) Fail("open", counterPath);
        if (counter.get() >= 0) {
            char buffer[64];
            while (true) {
                const ssize_t got = ::read(counter.get(), buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) Fail("read", counterPath);
                if (got == 0) break;
                text.append(buffer, static_cast<std::size_t>(got));
                if (text.size() > 40) break;
            }
        }
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    unsigned long long last = 0;
    for (const char c : text) {
        // Tested before the step, so that last * 10 + 9 still fits: with 64 bits, last may be at
        // most 1844674407370955160 here. The largest number read is then 18446744073709551609, and
        // adding 1 below cannot overflow.
        if (c < '0' || c > '9' || last > (std::numeric_limits<unsigned long long>::max() - 9) / 10)
            throw PlatformError("The certificate counter " + counterPath +
                                " holds no number: it must hold the last number given, in "
                                "decimal digits");
        last = last * 10 + static_cast<unsigned>(c - '0');
    }
    const unsigned long long next = last + 1;
    // A link at the counter's name is followed: the lab may keep the counter elsewhere.
    WriteFileSafely(counterPath, std::to_string(next) + "\n");
    // Reached only once the new count is written, so a failed write hands out no number. The lock
    // is held until this return closes its descriptor.
    return next;
}

}  // namespace vemtra
