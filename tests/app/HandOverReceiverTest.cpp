// The main window's side of the hand-over, on a plain window of the headless display: requests
// are checked, wait while the window is blocked by a modal dialog, and come out in their order.
#include "HandOverReceiver.h"
#include "ForwardCommandLine.h"

#include "Headless.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class RecordingTarget : public HandOverTarget
{
  public:
    bool blocked = false;
    bool throwOnce = false;
    std::vector<std::string> handled;

    bool IsHandOverBlocked() override { return blocked; }
    void HandleHandOverRequest(const HandOverRequest& r) override
    {
        if (throwOnce)
        {
            throwOnce = false;
            throw std::runtime_error("cannot open");
        }
        handled.push_back(std::to_string(r.code) + " " + r.file.GetData() + (r.last ? " last" : ""));
    }
};

RecordingTarget* g_target = nullptr;
HandOverReceiver* g_receiver = nullptr;
std::vector<std::string> g_answers; // code-5 answers that reached the window

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA && g_receiver)
    {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (cds->dwData == 5 && cds->cbData == 260)
        {
            // The answer's text ends at its zero byte or at the record's end.
            const char* text = static_cast<const char*>(cds->lpData);
            g_answers.emplace_back(text, strnlen(text, 260));
        }
        return g_receiver->OnCopyData(hwnd, lParam);
    }
    if (msg == HandOverReceiver::DrainMessage() && g_receiver)
    {
        g_receiver->Drain();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class HandOverReceiverTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "HandOverReceiverTest";
            ASSERT_NE(RegisterClassA(&wc), 0);
            registered = true;
        }
        g_target = &m_target;
        g_receiver = &m_receiver;
        g_answers.clear();
        m_window = CreateWindowExA(0, "HandOverReceiverTest", "main", WS_POPUP, 0, 0, 50, 50, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        Pump();
        g_target = nullptr;
        g_receiver = nullptr;
    }
    static void Pump()
    {
        MSG msg;
        for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageA(&msg);
    }
    LRESULT SendRaw(ULONG_PTR code, std::vector<unsigned char> bytes)
    {
        COPYDATASTRUCT cds{code, static_cast<DWORD>(bytes.size()), bytes.data()};
        return SendMessageA(m_window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }

    RecordingTarget m_target;
    HandOverReceiver m_receiver{m_target};
    HWND m_window = nullptr;
};

TEST_F(HandOverReceiverTest, ForwardedFilesWaitWhileBlockedAndKeepTheirOrder)
{
    m_target.blocked = true;
    GStringVector args;
    args.push_back("/p/a.jpg");
    args.push_back("/p/b.jpg");
    HandOverResult r = ForwardCommandLine(m_window, args);
    EXPECT_EQ(r.sent, 2);
    EXPECT_TRUE(r.Complete());
    Pump();
    EXPECT_TRUE(m_target.handled.empty()) << "nothing is handled behind a modal dialog";
    EXPECT_EQ(m_receiver.Pending(), 2u);

    args.clear();
    args.push_back("-p");
    args.push_back("/p/c.jpg");
    EXPECT_EQ(ForwardCommandLine(m_window, args).sent, 1);
    Pump();
    EXPECT_EQ(m_receiver.Pending(), 3u);

    // The dialog closes: the window drains the queue.
    m_target.blocked = false;
    m_receiver.Drain();
    EXPECT_EQ(m_target.handled,
              (std::vector<std::string>{"1 /p/a.jpg", "1 /p/b.jpg last", "2 /p/c.jpg last"}));
    EXPECT_EQ(m_receiver.Pending(), 0u);

    // Unblocked, a request is handled from the window's own loop.
    args.clear();
    args.push_back("/p/d.jpg");
    ForwardCommandLine(m_window, args);
    Pump();
    EXPECT_EQ(m_target.handled.back(), "1 /p/d.jpg last");
}

TEST_F(HandOverReceiverTest, ForgedRecordsAreRefused)
{
    std::vector<unsigned char> file(261, 0);
    file[0] = 'x';
    EXPECT_EQ(SendRaw(1, file), TRUE);
    file.push_back(0);
    EXPECT_EQ(SendRaw(1, file), FALSE) << "one byte too many";
    file.resize(200);
    EXPECT_EQ(SendRaw(1, file), FALSE) << "too short";
    EXPECT_EQ(SendRaw(5, std::vector<unsigned char>(260, 'a')), FALSE) << "the editor's answer is no request";
    EXPECT_EQ(SendRaw(7, std::vector<unsigned char>(261, 0)), FALSE) << "unknown code";
    Pump();
    EXPECT_EQ(m_target.handled, (std::vector<std::string>{"1 x"}));
}

// A request whose handling throws does not leave the queue stuck for the next ones.
TEST_F(HandOverReceiverTest, AThrowingRequestDoesNotStopTheQueue)
{
    m_target.blocked = true;
    GStringVector args;
    args.push_back("/p/a.jpg");
    args.push_back("/p/b.jpg");
    ForwardCommandLine(m_window, args);
    m_target.blocked = false;
    m_target.throwOnce = true;
    EXPECT_THROW(m_receiver.Drain(), std::runtime_error);
    m_receiver.Drain();
    EXPECT_EQ(m_target.handled, (std::vector<std::string>{"1 /p/b.jpg last"}));
}

// The answer of the template editor hand-over goes only to a live window of this user's
// processes, never to a number taken from a request.
TEST_F(HandOverReceiverTest, EditorAnswerOnlyToALiveWindow)
{
    EXPECT_FALSE(HandOverReceiver::SendTemplateEditorAnswer(m_window, 0, "/p/t.tpl"));
    EXPECT_FALSE(HandOverReceiver::SendTemplateEditorAnswer(m_window, 0x7FFFFF01u, "/p/t.tpl"));
    EXPECT_TRUE(g_answers.empty());
    const uint32_t self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_window));
    EXPECT_TRUE(HandOverReceiver::SendTemplateEditorAnswer(m_window, self, "/p/t.tpl"));
    EXPECT_EQ(g_answers, (std::vector<std::string>{"/p/t.tpl"}));
    Pump();
    EXPECT_TRUE(m_target.handled.empty()) << "the answer was taken for a layout request";
}

} // namespace
