// Helpers of the installer engine's tests: a window of the test thread that answers the workers'
// messages, a message pump with a deadline, and shell commands run in a folder.
#pragma once
#include "TestEnv.h"
#include "afxwin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace stubtest
{
using Handler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// A message-only window on the calling thread; every message goes to the handler.
class SinkWindow
{
  public:
    explicit SinkWindow(Handler handler);
    ~SinkWindow();
    HWND hwnd() const { return m_hwnd; }

  private:
    HWND m_hwnd = nullptr;
};

// Serves the thread's messages until done() holds or the deadline passes; false on the deadline.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000);

// Runs a shell command and expects it to end with status 0 (or one of the allowed ones).
std::string Shell(const std::string& command, std::vector<int> allowed = {0});

// Quotes a path for the shell.
std::string Q(const std::string& path);
} // namespace stubtest
