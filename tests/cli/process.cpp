/*
 * Starts a program with its three standard streams redirected, moves the piped bytes and returns
 * how it ended, once with the Windows API and once with POSIX calls. Both branches follow the same
 * order: prepare the child's ends, start it, close those ends in the parent, feed the input from a
 * thread while this thread reads the output, then join and wait. Feeding and reading have to
 * overlap because a pipe holds a limited amount: if the parent wrote everything first, both sides
 * could block on full pipes.
 */
#include "process.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX  // no min and max macros
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace wrp_cli_test {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const char kNullDevice[] = "NUL";

namespace {

// One argument as the C runtime's command-line parser reads it back:
// backslashes are literal except before a quote.
std::string quoteArgument(const std::string& arg) {
    // An empty argument has to be quoted, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1: n literal ones and one that escapes the
        // quote. So \" is written as \\\". Before other characters they stay as they are.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// A file the last run's streams used may still be held for a moment after
// that process ended (its deletion pending): a few tries, 20 ms apart.
HANDLE openInherited(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = INVALID_HANDLE_VALUE;
    // At most 50 tries with 49 pauses, about one second in all. An error other than a sharing
    // violation or denied access ends the loop at once.
    for (int attempt = 0; attempt < 50 && file == INVALID_HANDLE_VALUE; ++attempt) {
        if (attempt > 0) Sleep(20);
        file = CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD why = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (why != 0 && why != ERROR_SHARING_VIOLATION && why != ERROR_ACCESS_DENIED) break;
    }
    return file;
}

// A pipe whose `childEnd` (0 read, 1 write) the child inherits.
bool makePipe(HANDLE ends[2], int childEnd) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&ends[0], &ends[1], &inherit, 0)) return false;
    // CreatePipe made both ends inheritable. If the child also held the parent's end of its own
    // input, it would not see end of file when the parent closes it.
    SetHandleInformation(ends[1 - childEnd], HANDLE_FLAG_INHERIT, 0);
    return true;
}

}  // namespace

int runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
               const Redirection& streams) {
    HANDLE in[2] = {nullptr, nullptr}, out[2] = {nullptr, nullptr};
    if (streams.input ? !makePipe(in, 0) : (in[0] = openInherited(streams.stdinPath, false)) == INVALID_HANDLE_VALUE)
        return -1;
    if (streams.output ? !makePipe(out, 1)
                       : (out[1] = openInherited(streams.stdoutPath, true)) == INVALID_HANDLE_VALUE)
        return -1;
    const HANDLE err = openInherited(streams.stderrPath, true);
    if (err == INVALID_HANDLE_VALUE) return -1;

    std::string commandLine = quoteArgument(program);
    for (const std::string& arg : args) commandLine += " " + quoteArgument(arg);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in[0];
    startup.hStdOutput = out[1];
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    // Handle inheritance must be on (TRUE) for the child to receive the three stream handles. The
    // command line is passed as a writable buffer, which the parameter type asks for.
    const bool started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &child);
    // The parent's copies of the child's ends have to go before reading starts: while a write end
    // stays open here, the read loop below does not end.
    CloseHandle(in[0]);
    CloseHandle(out[1]);
    CloseHandle(err);
    if (!started) {
        if (in[1]) CloseHandle(in[1]);
        if (out[0]) CloseHandle(out[0]);
        return -1;
    }
    std::thread feeder;
    if (streams.input)
        feeder = std::thread([&] {
            const std::string& bytes = *streams.input;
            for (size_t done = 0; done < bytes.size();) {
                DWORD put = 0;
                // A write takes a 32-bit length, so the input goes out in pieces of at most 1 MiB.
                const DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
                if (!WriteFile(in[1], bytes.data() + done, n, &put, nullptr)) break;  // the tool stopped reading
                done += put;
            }
            // Closing the write end is what tells the child its input is complete.
            CloseHandle(in[1]);
        });
    if (streams.output) {
        char buffer[1 << 16];
        for (DWORD got = 0; ReadFile(out[0], buffer, sizeof buffer, &got, nullptr) && got > 0;)
            streams.output->append(buffer, got);
        CloseHandle(out[0]);
    }
    if (feeder.joinable()) feeder.join();
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // The exit code is unsigned in Windows, so codes with the top bit set come back as negative
    // numbers.
    return static_cast<int>(status);
}

}  // namespace wrp_cli_test

#else  // POSIX

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wrp_cli_test {

const char kNullDevice[] = "/dev/null";

int runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
               const Redirection& streams) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    // Close-on-exec keeps the parent's pipe ends out of the started program. The copies dup2()
    // makes for it do not carry the flag and stay open.
    if (streams.input && pipe2(in, O_CLOEXEC) != 0) return -1;
    if (streams.output && pipe2(out, O_CLOEXEC) != 0) return -1;
    // The array points into the strings of program and args, and is built before the fork so that
    // the child allocates nothing for it.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The directory changes before the stream files are opened, which is why their paths must
        // be absolute. A failure here, in an open or in execv() ends the child with 127, so the
        // caller sees that status; -1 stands for a failed pipe or fork.
        if (chdir(directory.c_str()) != 0) _exit(127);
        const int stdinFd = streams.input ? in[0] : open(streams.stdinPath.c_str(), O_RDONLY);
        const int stdoutFd =
            streams.output ? out[1] : open(streams.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int stderrFd = open(streams.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (stdinFd < 0 || stdoutFd < 0 || stderrFd < 0) _exit(127);
        dup2(stdinFd, 0);
        dup2(stdoutFd, 1);
        dup2(stderrFd, 2);
        // Closed only after dup2() has set up the three streams, which would otherwise open it
        // again.
        if (streams.start.closedDescriptor >= 0) close(streams.start.closedDescriptor);
        if (streams.start.fileSizeLimit >= 0) {
            // Both the ignored signal and the limit survive execv(). The limit also applies to
            // standard output and error when they go to files.
            signal(SIGXFSZ, SIG_IGN);
            const auto bytes = static_cast<rlim_t>(streams.start.fileSizeLimit);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (streams.input) close(in[0]);
    if (streams.output) close(out[1]);
    if (child < 0) {
        if (streams.input) close(in[1]);
        if (streams.output) close(out[0]);
        return -1;
    }
    std::thread feeder;
    if (streams.input) {
        signal(SIGPIPE, SIG_IGN);  // a tool that stops reading early must not end the test
        feeder = std::thread([&] {
            const std::string& bytes = *streams.input;
            for (size_t done = 0; done < bytes.size();) {
                const ssize_t put = write(in[1], bytes.data() + done, bytes.size() - done);
                if (put <= 0) break;
                done += static_cast<size_t>(put);
            }
            close(in[1]);
        });
    }
    if (streams.output) {
        char buffer[1 << 16];
        for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
            streams.output->append(buffer, static_cast<size_t>(got));
        close(out[0]);
    }
    // Output has been read to its end and the feeder is done before the wait. Waiting first could
    // hang on a child blocked by a full pipe.
    if (feeder.joinable()) feeder.join();
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace wrp_cli_test

#endif
