// Runs a check in a forked child that may take a few seconds and a bounded amount of memory: for
// readers that, when broken, wait for ever on a named pipe or read a device without end. The
// test sees a hang or a runaway read as a failure instead of hanging itself or filling memory.
#pragma once
#include "PeerProcess.h"

#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace testenv
{

// The body's result (0 to 127), or -1 when the child hung, ran out of memory or crashed.
inline int RunBounded(const std::function<int()>& body, unsigned seconds = 10)
{
    ForkedChild child(
        [&]
        {
            alarm(seconds);
            // A gigabyte more than the child has mapped already.
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
            const rlimit memory{limit, limit};
            setrlimit(RLIMIT_AS, &memory);
            return body();
        },
        false);
    return child.Started() ? child.Result() : -1;
}

} // namespace testenv
