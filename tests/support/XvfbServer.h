// A private Xvfb: started on a free display number, killed when the object goes. Running() is false
// when Xvfb is not installed or does not come up. The X11 tests of a test program share one,
// SharedXvfb(); a test that needs a server of its own (a window manager, the program under test)
// makes one.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace testenv
{

class XvfbServer
{
  public:
    explicit XvfbServer(const std::string& screen = "1024x768x24")
    {
        std::string program = FindProgram("Xvfb");
        if (program.empty())
            return;
        // Several test programs start servers at once. The server picks a free display itself and
        // says which once it accepts connections, so no test can take another's server for its own
        // (two servers launched on one number: the loser connected to the winner's, and lost it when
        // the winner's test ended).
        for (int tries = 0; tries < 3; ++tries)
            if (Launch(program, screen))
                return;
    }

    ~XvfbServer()
    {
        // A child forked from the test (a peer body that returns) ends without taking the test's
        // server along.
        if (m_pid > 0 && getpid() == m_owner)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return m_pid > 0; }
    // The display name, ":N".
    const std::string& Name() const { return m_name; }

    static std::string FindProgram(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t pos = 0;
        while (pos <= dirs.size())
        {
            size_t end = dirs.find(':', pos);
            if (end == std::string::npos)
                end = dirs.size();
            std::string candidate = dirs.substr(pos, end - pos) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            pos = end + 1;
        }
        return {};
    }

  private:
    bool Launch(const std::string& program, const std::string& screen)
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        pid_t pid = fork();
        if (pid < 0)
        {
            close(ready[0]);
            close(ready[1]);
            return false;
        }
        if (pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive the test
            int null = open("/dev/null", O_RDWR);
            if (null >= 0)
            {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            // The write end survives the exec as descriptor 3, where the server writes its number.
            if (ready[1] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(ready[1], 3);
            execl(program.c_str(), program.c_str(), "-displayfd", "3", "-screen", "0", screen.c_str(),
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        for (int waited = 0; waited < 10000; waited += 20)
        {
            char buffer[16];
            const ssize_t n = read(ready[0], buffer, sizeof buffer);
            if (n > 0)
            {
                number.append(buffer, static_cast<size_t>(n));
                if (number.find('\n') != std::string::npos)
                    break;
                continue;
            }
            if (n == 0)
                break; // the server ended without a number
            if (errno != EAGAIN && errno != EINTR)
                break;
            timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        close(ready[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        int status = 0;
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
            waitpid(pid, &status, WNOHANG) == pid)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return false;
        }
        m_pid = pid;
        m_owner = getpid();
        m_name = ":" + number;
        return true;
    }

    pid_t m_pid = -1;
    pid_t m_owner = -1;
    std::string m_name;
};

// The test program's one private Xvfb (1024 x 768, 24 bits), started when a test first asks for it
// and ended with the program; null when Xvfb is missing or did not come up. What a test shows there
// goes with the connections it made.
inline XvfbServer* SharedXvfb()
{
    static const std::unique_ptr<XvfbServer> server = std::make_unique<XvfbServer>();
    return server->Running() ? server.get() : nullptr;
}

} // namespace testenv
