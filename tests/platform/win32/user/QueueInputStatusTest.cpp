// What a long computation on the user-interface thread polls to give way to the user: the high word of
// GetQueueStatus tells which kinds of mouse and key input wait in the thread's queue, and other
// messages do not count as input.
#include "InputTestSupport.h"

using namespace inputtest;

namespace
{

class QueueInputStatus : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        m_top = Make(0, 0, 200, 200);
        SetForegroundWindow(m_top);
        SetFocus(m_top);
        Pump();
        Take();
    }

    static DWORD Waiting() { return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON)); }

    HWND m_top = nullptr;
};

TEST_F(QueueInputStatus, TellsWhichInputWaitsUntilItIsTaken)
{
    EXPECT_EQ(Waiting(), 0u);
    PostMessageA(m_top, WM_USER, 0, 0);
    EXPECT_EQ(Waiting(), 0u) << "a posted message is not input";
    Pump();

    struct Case
    {
        const char* what;
        std::function<void()> inject;
        DWORD bit;
    };
    const Case cases[] = {
        {"mouse move", [&] { Move(50, 60); }, QS_MOUSEMOVE},
        {"button press", [&] { Press(50, 60); }, QS_MOUSEBUTTON},
        {"button release", [&] { Release(50, 60); }, QS_MOUSEBUTTON},
        {"key press", [&] { m_display->InjectKey(VK_SHIFT, true); }, QS_KEY},
        {"key release", [&] { m_display->InjectKey(VK_SHIFT, false); }, QS_KEY},
    };
    for (const Case& c : cases)
    {
        c.inject();
        EXPECT_EQ(Waiting() & c.bit, c.bit) << c.what;
        EXPECT_EQ(Waiting() & c.bit, c.bit) << c.what << ": still waiting when asked again";
        Pump();
        EXPECT_EQ(Waiting(), 0u) << c.what << ": taken";
    }
}

} // namespace
