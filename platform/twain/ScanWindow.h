// The window a scanner source shows while it is enabled with its user interface: the device, the
// device's scan mode, document source and resolution when it has them, a line of state, "Scan"
// and "Cancel". Modeless, owned by the application's window; closing it counts as Cancel.
#pragma once
#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

namespace twain
{

class ScanWindow
{
  public:
    // One setting of the device, a drop-down list of its values.
    struct Setting
    {
        std::string label;
        std::vector<std::string> values;
        int selected = 0;
        std::function<void(int)> onChange; // the index the user picked
    };

    // Shows the window over `owner`; the handlers run on the window's thread.
    ScanWindow(HWND owner, const std::string& title, const std::string& device, std::vector<Setting> settings,
               std::function<void()> onScan, std::function<void()> onCancel);
    ~ScanWindow();
    ScanWindow(const ScanWindow&) = delete;
    ScanWindow& operator=(const ScanWindow&) = delete;

    HWND Handle() const { return m_window; }
    // While busy, Scan and the settings are disabled and the state line says so.
    void SetBusy(bool busy);
    void SetStatus(const std::string& text);

    // Control ids, for tests: the settings' lists are kFirstSetting and on, in order.
    static constexpr int kScanButton = 1;
    static constexpr int kCancelButton = 2;
    static constexpr int kStatusText = 100;
    static constexpr int kFirstSetting = 200;

  private:
    static INT_PTR CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    std::vector<Setting> m_settings;
    std::function<void()> m_onScan;
    std::function<void()> m_onCancel;
};

} // namespace twain
