// A test program that runs part of itself in a child process: this program
// again, told what to do by a variable of its environment, reporting on a
// file descriptor of its own. A hang is a failure (the child is killed),
// a crash leaves the report unfinished, and the child's peak memory is its
// own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace az::testing {

// The descriptor the child writes its report to.
inline constexpr int kReportFd = 9;

// In the child: writes REPORT to the report descriptor and ends.
[[noreturn]] inline void reportAndExit(const std::string& report) {
    for (size_t at = 0; at < report.size();) {
        ssize_t n = ::write(kReportFd, report.data() + at, report.size() - at);
        if (n <= 0) break;
        at += size_t(n);
    }
    ::_exit(0);
}

struct ChildRun {
    std::string report;   // what it wrote
    int status = 0;       // as waitpid gives it
    bool killed = false;  // it did not end within the guard time
    struct rusage use {};
    bool exitedWell() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs this program again with VAR set to VALUE; kills it when it has not
// ended after GUARD seconds.
inline ChildRun runChild(const char* var, const std::string& value, int guard) {
    ChildRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], kReportFd);
        ::setenv(var, value.c_str(), 1);
        ::execl("/proc/self/exe", "child", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(guard);
    char buf[4096];
    ssize_t n;
    for (;;) {
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) run.report.append(buf, size_t(n));
        if (::wait4(pid, &run.status, WNOHANG, &run.use) == pid) break;
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &run.status, 0, &run.use);
            run.killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) run.report.append(buf, size_t(n));
    ::close(fds[0]);
    return run;
}

}  // namespace az::testing
