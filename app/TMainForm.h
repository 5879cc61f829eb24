// The main window. What exists of it so far is what the picture model and the editing core ask
// of it: the running number that names untitled pictures, the window handle it sends messages
// from, the active picture, the skin window state with full screen, the pressed tool button and
// the enabled and visible states of its tool bars as the session service decides them; the shell
// builds the window itself around these.
#pragma once
#include "wintypes.h"

#include <bitset>

class TComponent;
class TPicFrame;
class ToolParamsTb;
namespace BV
{
class Picture;
}

class TMainForm
{
  public:
    explicit TMainForm(TComponent* owner);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    virtual ~TMainForm();

    // The number for the next untitled picture; every call counts it up by one.
    int NextUntitledNumber();

    // The main window's window handle; null until the window exists.
    HWND Handle = nullptr;

    // ---- Picture windows

    // The active picture window; none while no picture window is open.
    TPicFrame* GetActiveFrame() const { return m_activeFrame; }
    // The picture of the active picture window; none when there is none.
    BV::Picture* GetActivePicture() const { return m_activePicture; }
    // Called when a picture window is activated (null when the last one closed). The window must
    // call it with null before its picture goes.
    void SetActivePicture(BV::Picture* picture, TPicFrame* frame = nullptr);

    // ---- Session state

    // Re-reads from the Core's session service whether each tool-bar button and tool bar is
    // enabled (commands 0 to 40, 121, 122, 129, 130) and each tool bar and window visible
    // (controls 30 to 43, 128).
    void RefreshSessionState(TPicFrame* frame, bool flag);
    // The states read by the last refresh; everything enabled and visible before the first.
    bool IsCommandButtonEnabled(unsigned char command) const { return m_commandEnabled.test(command); }
    bool IsControlShown(unsigned char control) const { return m_controlVisible.test(control); }
    int GetSessionRefreshCount() const { return m_refreshCount; }

    // ---- Window state

    // 0 normal, 1 maximised, 2 minimised.
    unsigned char GetSkinWindowState() const { return m_windowState; }
    void SetSkinWindowState(unsigned char state) { m_windowState = state; }
    // Nothing when unchanged.
    void SetFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    bool IsFullScreen() const { return m_fullScreen; }

    // ---- Tools

    // Presses the tool-bar button of the tool.
    void SelectToolButton(unsigned char tool) { m_selectedTool = tool; }
    unsigned char GetSelectedToolButton() const { return m_selectedTool; }
    // The tool-parameter bar; none until the shell has made it.
    ToolParamsTb* GetToolParamsTb() const { return m_toolParamsTb; }
    void SetToolParamsTb(ToolParamsTb* bar) { m_toolParamsTb = bar; }

  private:
    // Starts at 1.
    int m_untitledCounter = 1;
    TPicFrame* m_activeFrame = nullptr;
    BV::Picture* m_activePicture = nullptr;
    std::bitset<256> m_commandEnabled;
    std::bitset<256> m_controlVisible;
    int m_refreshCount = 0;
    unsigned char m_windowState = 0;
    bool m_fullScreen = false;
    unsigned char m_selectedTool = 0;
    ToolParamsTb* m_toolParamsTb = nullptr;
};

// The program's main window; null until the shell has made it and again after it is gone.
extern TMainForm* MainForm;
