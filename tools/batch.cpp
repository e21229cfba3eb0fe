// wrp batch IN... --out-dir DIR: every file through `wrp correct` in a
// process of its own, --jobs at once. A file is done when its output is in
// DIR under its own name: each correction writes a temporary file and renames
// it when complete, so a run that is stopped, crashes or is killed leaves
// only finished outputs (and temporaries, which the next run removes) and
// the next run skips what is there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "errors.h"
#include "platform.h"
#include "signals.h"
#include "streams.h"

#ifndef _WIN32
#  include <dirent.h>
#  include <fcntl.h>
#  include <signal.h>
#  include <spawn.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>

// Builds a list of jobs from the arguments, settles those that need no work and feeds the rest to
// child processes. runBatch gives each output name one owner, clears leftovers, then queues the
// indices of jobs that still have no outcome. Runner starts and reaps the children and writes
// outcome and reason into the same vector, which the closing tally reads; an outcome still empty
// there means the job was never started. Leftovers must go before the first child starts, since
// the name pattern also fits the temporaries of running corrections.
extern char** environ;
#endif

namespace wrp_cli {

namespace {

#ifndef _WIN32

// Trailing slashes go first, so "a/b/" is cut like "a/b"; a lone "/" stays as it is.
std::string baseName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed.substr(parentOf(trimmed).size());
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// outcome stays empty until the job is settled; reason goes with "failed" and "skipped".
struct Job {
    std::string input, output;
    std::string outcome;  // "done", "skipped", "failed"
    std::string reason;
};

// The regular files of a folder, hidden ones left out, in name order.
std::vector<std::string> filesIn(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) failInput("cannot read the folder " + folder + ": " + std::strerror(errno));
    std::vector<std::string> files;
    while (const dirent* entry = readdir(dir)) {
        // Leaves out "." and ".." as well as hidden files.
        if (entry->d_name[0] == '.') continue;
        const std::string path = joinPath(folder, entry->d_name);
        struct stat info {};
        // stat follows links, so a link to a regular file counts; an entry that cannot be examined
        // is passed over silently.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(path);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes runs repeatable, including which of two files with
    // the same output name comes first and keeps it.
    std::sort(files.begin(), files.end());
    return files;
}

// What a killed correction of `name` leaves: its temporary ".NAME.wrp-XXXXXX".
void removeLeftovers(const std::string& folder, const std::vector<Job>& jobs) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    // Paths are gathered first and removed after closedir, so the folder does not change while it
    // is being read.
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        for (const Job& job : jobs) {
            const std::string prefix = "." + baseName(job.output) + ".wrp-";
            // For the output "a.mp4" the prefix ".a.mp4.wrp-" has 11 characters, so only names of
            // exactly 17 that begin with it match.
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
                leftovers.push_back(joinPath(folder, name));
        }
    }
    closedir(dir);
    for (const std::string& path : leftovers) std::remove(path.c_str());
}

std::string selfPath() {
    char path[4096];
    // readlink writes no terminator, hence the byte kept back for the one added below. The link
    // names the running executable, so the children are this same program whatever PATH holds.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) failInput(std::string("cannot find the wrp executable: ") + std::strerror(errno));
    path[n] = '\0';
    return path;
}

// The last line a correction wrote on standard error, without "wrp: ".
std::string lastLine(int fd) {
    std::string text;
    // The child wrote through a descriptor sharing this one's file offset, which is now at the
    // end; without the rewind nothing would be read.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t newline = text.rfind('\n');
    std::string line = newline == std::string::npos ? text : text.substr(newline + 1);
    if (line.rfind("wrp: ", 0) == 0) line = line.substr(5);
    return line;
}

// errorFd is owned: start opens it and finish closes it.
struct Running {
    size_t job;
    int errorFd;
};

// Keeps a reference to the caller's jobs and addresses them by index, so the vector must outlive
// the Runner and keep its order.
class Runner {
public:
    Runner(const Options& options, std::vector<Job>& jobs) : jobs_(jobs), self_(selfPath()) {
        // Unless --threads is given, the processors are shared among the jobs: 16 with 4 jobs
        // gives 4 threads each, while 4 with 8 jobs divides to 0 and is raised to 1.
        const int threads =
            options.threads > 0
                ? options.threads
                : std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / options.jobs);
        // Passes the user's options on to every child, except those that concern the batch itself
        // or are set anew below.
        for (const auto& [name, word] : options.given)
            if (name != "--out-dir" && name != "--jobs" && name != "--threads" && name != "--quiet")
                words_.push_back(word);
        words_.push_back("--threads=" + std::to_string(threads));
        // Keeps notes out of the child's standard error, whose last line becomes the reason of a
        // failure.
        words_.push_back("--quiet");
        jobsAtOnce_ = options.jobs;
    }

    // Fills the free slots, then blocks until one child ends. With 5 queued and 2 at once, the
    // third starts when one of the first two is reaped.
    void run(const std::vector<size_t>& queue) {
        size_t next = 0;
        while (next < queue.size() || !running_.empty()) {
            while (!stopRequested() && next < queue.size() &&
                   running_.size() < static_cast<size_t>(jobsAtOnce_))
                start(queue[next++]);
            // A stop drops the rest of the queue, but the loop goes on until the children already
            // running have been reaped and recorded.
            if (stopRequested()) {
                for (const auto& [pid, r] : running_) kill(pid, SIGTERM);
                next = queue.size();
            }
            // No child is left to wait for, as after a stop with none running or when every start
            // failed.
            if (running_.empty()) break;
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            if (pid < 0) continue;  // EINTR: a stop, handled above
            const auto found = running_.find(pid);
            if (found == running_.end()) continue;
            finish(found->second, status);
            // Erased only after finish, which holds a reference into this entry.
            running_.erase(found);
        }
    }

private:
    void start(size_t index) {
        Job& job = jobs_[index];
        FILE* errors = std::tmpfile();
        if (!errors) failInput(std::string("cannot create a temporary file: ") + std::strerror(errno));
        // The duplicate keeps the temporary file open after fclose, although it no longer has a
        // name. A file, unlike a pipe, lets the child write any amount without the parent reading
        // along.
        const int errorFd = dup(fileno(errors));
        std::fclose(errors);
        std::vector<std::string> words = {self_, "correct", job.input, job.output};
        words.insert(words.end(), words_.begin(), words_.end());
        std::vector<char*> argv;
        // argv points into words, so words must not change before the spawn.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawn returns the error number itself, so the message below uses status and not
        // errno.
        const int status = posix_spawn(&pid, self_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (status != 0) {
            close(errorFd);
            job.outcome = "failed";
            job.reason = std::string("cannot start wrp: ") + std::strerror(status);
            return;
        }
        running_[pid] = {index, errorFd};
    }

    // Death by a signal is reported as such; any other failure takes the child's own last line, or
    // its exit status when it said nothing.
    void finish(const Running& running, int status) {
        Job& job = jobs_[running.job];
        const std::string said = lastLine(running.errorFd);
        close(running.errorFd);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            job.outcome = "done";
        } else {
            job.outcome = "failed";
            if (WIFSIGNALED(status))
                job.reason = std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                             strsignal(WTERMSIG(status)) + ")";
            else
                job.reason = said.empty() ? "exit status " + std::to_string(WEXITSTATUS(status)) : said;
        }
        // "IN: why" from a correction says IN once.
        if (job.reason.rfind(job.input + ": ", 0) == 0) job.reason = job.reason.substr(job.input.size() + 2);
        std::FILE* out = toolStdout();
        std::fprintf(out, "%-7s %s%s%s\n", job.outcome.c_str(), job.input.c_str(),
                     job.reason.empty() ? "" : ": ", job.reason.c_str());
        std::fflush(out);
    }

    std::vector<Job>& jobs_;
    std::string self_;
    std::vector<std::string> words_;
    int jobsAtOnce_ = 1;
    // Children not yet reaped, by process id; its size is the number of slots in use.
    std::map<pid_t, Running> running_;
};

#endif

}  // namespace

// Skipped files count as success; a single failed one makes the exit status an error.
int runBatch(const Options& options) {
    if (options.arguments.empty() || !options.outDir)
        failUsage(
            "usage: wrp batch IN... --out-dir DIR --mode N|NAME | --view KIND [options] (see wrp batch "
            "--help)");
    targetOf(options);  // refuses a missing or doubled target before any work
#ifdef _WIN32
    failUsage("wrp batch runs on POSIX systems only; on Windows run wrp correct for each file");
#else
    std::vector<Job> jobs;
    std::map<std::string, std::string> inputOf;  // output name -> the input that takes it
    for (const std::string& argument : options.arguments) {
        // Anything but a folder is taken as a file without a check; if it is missing, its own
        // correction fails and gives the reason.
        const std::vector<std::string> files =
            platform::isDirectory(argument) ? filesIn(argument) : std::vector<std::string>{argument};
        for (const std::string& file : files) {
            Job job{file, joinPath(*options.outDir, baseName(file)), "", ""};
            // emplace leaves an existing entry alone, so with x/a.mp4 and y/a.mp4 the first keeps
            // the output and the second fails, naming the first. A file given twice ends the same
            // way.
            const auto [at, fresh] = inputOf.emplace(job.output, file);
            if (!fresh) {
                job.outcome = "failed";
                job.reason = "its output " + job.output + " is also that of " + at->second;
            }
            jobs.push_back(job);
        }
    }
    makeDirectories(*options.outDir);
    removeLeftovers(*options.outDir, jobs);

    std::FILE* out = toolStdout();
    std::vector<size_t> queue;
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        // Name clashes come before the existence test, so a clashing job is reported as failed
        // even when the output is there.
        if (!job.outcome.empty()) {
            std::fprintf(out, "failed  %s: %s\n", job.input.c_str(), job.reason.c_str());
        } else if (platform::exists(job.output)) {
            job.outcome = "skipped";
            job.reason = job.output + " is there";
            std::fprintf(out, "skipped %s: %s\n", job.input.c_str(), job.reason.c_str());
        } else {
            queue.push_back(i);
        }
    }
    std::fflush(out);
    Runner(options, jobs).run(queue);

    int done = 0, skipped = 0, failed = 0, notRun = 0;
    for (const Job& job : jobs) {
        done += job.outcome == "done";
        skipped += job.outcome == "skipped";
        failed += job.outcome == "failed";
        notRun += job.outcome.empty();
    }
    std::fprintf(out, "wrp batch: %d done, %d skipped, %d failed", done, skipped, failed);
    if (notRun) std::fprintf(out, ", %d not started", notRun);
    std::fputs("\n", out);
    for (const Job& job : jobs)
        if (job.outcome == "failed")
            std::fprintf(out, "  failed: %s: %s\n", job.input.c_str(), job.reason.c_str());
    std::fflush(out);
    // Comes before the failure status, because children ended by the stop are counted as failed
    // too.
    if (stopRequested()) return 128 + stopSignal();
    return failed ? kExitInputOutput : kExitOk;
#endif
}

}  // namespace wrp_cli
