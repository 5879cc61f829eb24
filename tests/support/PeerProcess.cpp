/*
 * Starts second processes in two ways and reads what they report through a pipe. ForkedChild
 * copies the running test and sends back one byte; PeerProcess spawns the program afresh and
 * receives text lines, which PeerReport writes on the other side. In both, the parent closes its
 * write end, so a child's death shows as the end of the pipe instead of an endless wait.
 */
#include "PeerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testenv
{

ForkedChild::ForkedChild(const std::function<int()>& body, bool stay)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0)
    {
        close(fds[0]);
        int rc;
        try
        {
            rc = body();
        }
        catch (...)
        {
            // An exception must not leave this block: it would unwind into the copied test code
            // and run that on in the child.
            rc = 100;
        }
        const char c = static_cast<char>(rc);
        // Written before the exit or the pause, so Result() can return while a staying child is
        // still alive.
        if (write(fds[1], &c, 1) != 1)
            _exit(99);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        if (!stay)
            _exit(rc);
        for (;;)
            pause();
    }
    close(fds[1]);
    if (m_pid < 0)
    {
        close(fds[0]);
        return;
    }
    m_pipe = fds[0];
}

ForkedChild::~ForkedChild()
{
    // Once reaped, the process id may belong to another process, so it must not be signalled
    // again.
    if (m_pid > 0 && !m_reaped)
        Kill();
    if (m_pipe >= 0)
        close(m_pipe);
}

int ForkedChild::Result()
{
    char c;
    // Blocks until the byte comes or the pipe ends. The byte is consumed, so ask only once.
    return m_pipe >= 0 && read(m_pipe, &c, 1) == 1 ? c : -1;
}

void ForkedChild::Kill()
{
    if (m_pid <= 0 || m_reaped)
        return;
    ::kill(m_pid, SIGKILL);
    Reap();
}

void ForkedChild::KillLeavingZombie()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    siginfo_t info{};
    // WNOWAIT waits for the death without collecting it. m_reaped stays false, so the destructor
    // still reaps the zombie.
    waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
}

int ForkedChild::Reap()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PeerReport(const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    // A write may take only part of the text, so the rest is sent in further rounds.
    while (done < text.size())
    {
        const ssize_t n = write(kPeerReportFd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

PeerProcess::PeerProcess(const std::string& filter, const char* roleVar, const std::string& role,
                         const std::map<std::string, std::string>& env,
                         std::initializer_list<const char*> dropPrefixes)
{
    int fds[2];
    // Close-on-exec keeps both ends out of the peer, which gets only the copy made at
    // kPeerReportFd.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
    {
        const std::string v = *e;
        // Inherited gtest settings could change which tests the peer runs. The "=" keeps a
        // variable whose name merely begins with roleVar.
        bool drop = v.rfind("GTEST_", 0) == 0 || v.rfind(std::string(roleVar) + "=", 0) == 0;
        for (const char* prefix : dropPrefixes)
            drop = drop || v.rfind(prefix, 0) == 0;
        for (const auto& entry : env)
            drop = drop || v.rfind(entry.first + "=", 0) == 0;
        if (!drop)
            vars.push_back(v);
    }
    vars.push_back(std::string(roleVar) + "=" + role);
    for (const auto& [k, v] : env)
        vars.push_back(k + "=" + v);
    // These pointers lead into the strings of vars, which must not change from here until the
    // spawn.
    std::vector<char*> envp;
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string exe = "/proc/self/exe", filterArg = "--gtest_filter=" + filter;
    char* argv[] = {exe.data(), filterArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kPeerReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0)
    {
        // The id is unspecified after a failed spawn; 0 makes Started() false and keeps Kill()
        // from signalling it.
        m_pid = 0;
        close(fds[0]);
        return;
    }
    m_fd = fds[0];
}

PeerProcess::~PeerProcess()
{
    Kill();
    if (m_fd >= 0)
        close(m_fd);
}

void PeerProcess::Kill()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
}

std::optional<std::string> PeerProcess::ReadLine(int timeoutMs)
{
    // One deadline covers all rounds, so a line arriving in pieces does not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // One read can bring several lines: after "a\nb\nc" two calls give "a" and "b", while "c"
        // waits for its newline.
        if (const size_t nl = m_buffer.find('\n'); nl != std::string::npos)
        {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0 || m_fd < 0)
            return std::nullopt;
        pollfd p{m_fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[65536];
        const ssize_t n = read(m_fd, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(buf, static_cast<size_t>(n));
    }
}

std::string PeerProcess::Expect(const std::string& word, int timeoutMs)
{
    const auto line = ReadLine(timeoutMs);
    if (!line)
    {
        ADD_FAILURE() << "peer did not report \"" << word << "\"";
        return {};
    }
    if (line->rfind(word, 0) != 0)
    {
        ADD_FAILURE() << "peer reported \"" << *line << "\" instead of \"" << word << "\"";
        return {};
    }
    // Skips the word and one separator: "port 5000" with the word "port" gives "5000", a bare
    // "port" gives an empty string.
    return line->size() > word.size() ? line->substr(word.size() + 1) : std::string();
}

} // namespace testenv
