// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test support shared by the suites that start processes: running a program without a shell
// and collecting what it wrote, running it as the unprivileged user "nobody", and a folder
// that user may read.
//   RunProcess({"/bin/sh", "-c", "echo hi; exit 3"}) -> {out "hi\n", err "", status 3}
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace vemtra::testing {

struct ProcessOutcome {
    std::string out;
    std::string err;
    int status = -1;  // the exit status; -1 when the process could not start or was killed
};

struct ProcessOptions {
    std::string stdinPath = "/dev/null";
    std::string workingFolder;                  // empty: this process's
    std::map<std::string, std::string> setEnv;  // added to (or replacing in) this environment
    std::vector<std::string> unsetEnv;
};

inline ProcessOutcome RunProcess(const std::vector<std::string>& argv,
                                 const ProcessOptions& options = {}) {
    ProcessOutcome outcome;
    char outName[] = "/tmp/vemtra-process-out-XXXXXX";
    char errName[] = "/tmp/vemtra-process-err-XXXXXX";
    const int outFd = ::mkstemp(outName);
    const int errFd = ::mkstemp(errName);

    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : options.unsetEnv) variables.erase(name);
    for (const auto& [name, value] : options.setEnv) variables[name] = value;
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.stdinPath.c_str(), O_RDONLY,
                                       0);
    ::posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    if (!options.workingFolder.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    pid_t pid = -1;
    const bool started =
        outFd >= 0 && errFd >= 0 &&
        ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (started) {
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0) {
        }
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
    outcome.out = ReadBytes(std::filesystem::path(outName));
    outcome.err = ReadBytes(std::filesystem::path(errName));
    ::unlink(outName);
    ::unlink(errName);
    return outcome;
}

// Root ignores permission bits, so permission cases run as "nobody" (runuser needs root).
inline bool CanRunAsNobody() {
    return ::geteuid() == 0 && ::access("/usr/sbin/runuser", X_OK) == 0;
}

inline ProcessOutcome RunAsNobody(const std::vector<std::string>& argv,
                                  const ProcessOptions& options = {}) {
    std::vector<std::string> wrapped = {"/usr/sbin/runuser", "-u", "nobody", "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return RunProcess(wrapped, options);
}

// A folder under /tmp that everyone may enter and read, removed with everything in it. The
// checkout and the build tree may lie where "nobody" cannot enter (a clone in root's home),
// so whatever a process run as nobody needs is copied here first.
class PublicFolder {
  public:
    PublicFolder() {
        char name[] = "/tmp/vemtra-public-XXXXXX";
        if (::mkdtemp(name) != nullptr) {
            path_ = name;
            std::filesystem::permissions(path_, std::filesystem::perms(0755));
        }
    }
    ~PublicFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PublicFolder(const PublicFolder&) = delete;
    PublicFolder& operator=(const PublicFolder&) = delete;

    bool valid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

    // Copies a file or a whole folder in under name: folders 0755, files 0644 (0755 when
    // executable). Returns the copy's path.
    std::filesystem::path Copy(const std::filesystem::path& from, const std::string& name) {
        namespace fs = std::filesystem;
        const fs::path to = path_ / name;
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Open(to);
        if (fs::is_directory(to))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(to))
                Open(entry.path());
        return to;
    }

  private:
    static void Open(const std::filesystem::path& path) {
        namespace fs = std::filesystem;
        const bool executable =
            fs::is_directory(path) ||
            (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
        fs::permissions(path, fs::perms(executable ? 0755 : 0644));
    }

    std::filesystem::path path_;
};

}  // namespace vemtra::testing
