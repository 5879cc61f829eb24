// A private Xvfb for one test program (or benchmark): started on a free display number, killed
// when the object goes. Running() is false when Xvfb is not installed or does not come up.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
        // Several test programs start servers at once: begin at a number of our own and step on
        // when a display is taken or the server does not come up.
        int start = 100 + static_cast<int>(getpid() % 800);
        for (int n = start, tries = 0; tries < 40; ++n, ++tries)
        {
            if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                Exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            if (Launch(program, n, screen))
                return;
        }
    }

    ~XvfbServer()
    {
        if (m_pid > 0)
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
    static bool Exists(const std::string& path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    static bool CanConnect(const std::string& socketPath)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    bool Launch(const std::string& program, int n, const std::string& screen)
    {
        std::string display = ":" + std::to_string(n);
        pid_t pid = fork();
        if (pid < 0)
            return false;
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
            execl(program.c_str(), program.c_str(), display.c_str(), "-screen", "0", screen.c_str(),
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(n);
        for (int waited = 0; waited < 10000; waited += 20)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return false; // display taken after all, or Xvfb failed
            if (CanConnect(socketPath))
            {
                m_pid = pid;
                m_name = display;
                return true;
            }
            timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }

    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace testenv
