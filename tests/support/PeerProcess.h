// Other processes for tests that need two sides: a forked child that runs a function, and a peer
// that runs this same test program again with one test selected (a gtest filter) and a role in
// its environment. Both report to the test through a pipe and are killed when the object goes.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testenv
{

// A forked child that runs body and writes its result (one byte) to the pipe; then it exits with
// that result or, with stay, waits until it is killed. An exception from body gives 100.
class ForkedChild
{
  public:
    ForkedChild(const std::function<int()>& body, bool stay);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The body's result, -1 when the child ended without giving one.
    int Result();
    void Kill();
    // Kills it but leaves it unreaped, a zombie that still has its process id.
    void KillLeavingZombie();
    // Waits for its end; its exit status, -1 when it did not exit normally.
    int Reap();

  private:
    pid_t m_pid = -1;
    int m_pipe = -1;
    bool m_reaped = false;
};

// The file descriptor on which a peer writes its report lines.
constexpr int kPeerReportFd = 3;

// Writes one line to the test that started this peer.
void PeerReport(const std::string& line);

// This test program run again as a peer: only the test named by filter runs, the role is in the
// variable roleVar. The peer inherits the environment less the gtest variables, the variables
// whose names start with one of dropPrefixes, and those that env sets anew. Its standard output
// goes to /dev/null.
class PeerProcess
{
  public:
    PeerProcess(const std::string& filter, const char* roleVar, const std::string& role,
                const std::map<std::string, std::string>& env = {},
                std::initializer_list<const char*> dropPrefixes = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    void Kill();
    // The next reported line, or none when nothing comes within the time.
    std::optional<std::string> ReadLine(int timeoutMs);
    // The rest of the next line, which must start with the word (a failure of the test if not).
    std::string Expect(const std::string& word, int timeoutMs = 10000);

  private:
    pid_t m_pid = 0;
    int m_fd = -1;
    std::string m_buffer;
};

} // namespace testenv
