// Requests of another process that open the picture kinds of the sibling programs: a DVD layout
// picture (code 4) and a layout background (5), a skin editor's picture (10) and a template
// editor's (11) with its rectangle selected; code 11 for a file that does not load answers code 5
// to the editor's window, and for a file open as a plain picture says so in German.
#include "MainFormFilesFixture.h"

#include "DVDLayoutAlphaPicture.h"
#include "DVDLayoutBackgroundPicture.h"
#include "FileCommands.h"
#include "ForwardCommandLine.h"
#include "GImageLoaderPNG.h"
#include "GcEditorPicture.h"
#include "HandOverRequest.h"
#include "PeerProcess.h"
#include "Picture.h"
#include "Selection.h"
#include "TemplateEditorPicture.h"
#include "ipc.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace
{

constexpr const char* kRoleVar = "BROVISTA_HANDOVER_KINDS_ROLE";

// The other program: it sends the requests the test names and keeps a window for the answers,
// reporting each ("copy <sender> <code> <size>").
LRESULT CALLBACK SenderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA)
    {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        testenv::PeerReport("copy " + std::to_string(static_cast<unsigned long long>(wParam)) + " " +
                            std::to_string(static_cast<unsigned long long>(data->dwData)) + " " +
                            std::to_string(data->cbData));
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(HandOverKindsPeer, Run)
{
    if (!std::getenv(kRoleVar))
        GTEST_SKIP() << "a helper process of the other tests";
    WNDCLASSA wc{};
    wc.lpfnWndProc = SenderProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HandOverKindsPeer";
    RegisterClassA(&wc);
    HWND own = CreateWindowExA(0, "HandOverKindsPeer", "editor", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    const HWND main =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(Env("MAIN_HWND").c_str(), nullptr, 10)));
    const auto send = [&](HandOverRequest r)
    { testenv::PeerReport(SendHandOverRequest(main, r) ? "sent" : "refused"); };
    HandOverRequest dvd;
    dvd.code = kHandOverDvdLayout;
    dvd.file = Env("FILE_A").c_str();
    dvd.layout = "Brovista.DVDLayout.one";
    send(dvd);
    HandOverRequest background;
    background.code = kHandOverDvdLayoutBackground;
    background.file = Env("FILE_A").c_str();
    background.secondFile = Env("FILE_B").c_str();
    background.layout = "Brovista.DVDLayout.two";
    send(background);
    HandOverRequest skin;
    skin.code = kHandOverSkinEditor;
    skin.file = Env("FILE_C").c_str();
    send(skin);
    HandOverRequest editor;
    editor.code = kHandOverTemplateEditor;
    editor.file = Env("FILE_D").c_str();
    editor.editorWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(own));
    editor.left = 2;
    editor.top = 3;
    editor.right = 10;
    editor.bottom = 8;
    send(editor);
    HandOverRequest missing = editor;
    missing.file = Env("FILE_BAD").c_str();
    send(missing);
    HandOverRequest plain = editor;
    plain.file = Env("FILE_PLAIN").c_str();
    send(plain);
    testenv::PeerReport("done");
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0)
        DispatchMessageA(&m);
    _exit(0);
}

class HandOverKindsTest : public apptest::MainFormFilesFixture
{
  protected:
    void TearDown() override
    {
        // Pictures of the other programs close without the question whether to save them.
        for (SkinForm* form : m_panel->GetFrames())
            if (auto* frame = dynamic_cast<TPicFrame*>(form))
                frame->GetPicture()->SetModified(false);
        MainFormFilesFixture::TearDown();
    }
};

} // namespace

TEST_F(HandOverKindsTest, RequestsOfAnotherProcessOpenTheSiblingProgramsPictureKinds)
{
    const std::string a = Write("a.png", new BV::Picture(GPoint(12, 10)), ImageFormatPNG);
    const std::string b = Write("b.png", new BV::Picture(GPoint(12, 10)), ImageFormatPNG);
    const std::string c = Write("c.png", new BV::Picture(GPoint(7, 5)), ImageFormatPNG);
    const std::string d = Write("d.png", new BV::Picture(GPoint(20, 16)), ImageFormatPNG);
    const std::string plain = Write("plain.png", new BV::Picture(GPoint(9, 9)), ImageFormatPNG);
    testenv::WriteFile(m_dir + "bad.png", "no picture at all");
    ASSERT_NE(m_form->Files().OpenFile(GFileName(plain.c_str())), nullptr);

    testenv::PeerProcess peer(
        "HandOverKindsPeer.Run", kRoleVar, "sender",
        {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()},
         {"MAIN_HWND", std::to_string(reinterpret_cast<uintptr_t>(m_form->GetHandle()))},
         {"FILE_A", a},
         {"FILE_B", b},
         {"FILE_C", c},
         {"FILE_D", d},
         {"FILE_BAD", m_dir + "bad.png"},
         {"FILE_PLAIN", plain.substr(0, plain.size() - 9) + "PLAIN.png"}});
    ASSERT_TRUE(peer.Started());
    // The requests are taken as they come and handled as the window handles its messages; the
    // answer to the editor may come before or after the sender is done.
    std::vector<std::string> lines;
    const auto answered = [&]
    {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("copy ", 0) == 0; });
    };
    for (int i = 0; i < 2000 && (lines.empty() || lines.back() != "done" || !answered()); ++i)
    {
        Pump();
        if (std::optional<std::string> line = peer.ReadLine(5))
            lines.push_back(*line);
    }
    Pump();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sent"), 6) << "every request was taken";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "done"), 1);
    const std::string answer =
        "copy " + std::to_string(reinterpret_cast<uintptr_t>(m_form->GetHandle())) + " 5 260";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), answer), 1) << "the editor is told once";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("copy ", 0) == 0; }),
              1);

    std::map<int, BV::Picture*> byKind;
    for (SkinForm* form : m_panel->GetFrames())
        if (auto* frame = dynamic_cast<TPicFrame*>(form))
            byKind[frame->GetPicture()->GetKind()] = frame->GetPicture();
    ASSERT_EQ(byKind.size(), 5u) << "the plain picture and the four kinds";
    auto* layout = dynamic_cast<DVDLayoutAlphaPicture*>(byKind[1]);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(std::string(layout->GetEventName().GetData()), "Brovista.DVDLayout.one");
    auto* backdrop = dynamic_cast<DVDLayoutBackgroundPicture*>(byKind[2]);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(std::string(backdrop->GetEventName().GetData()), "Brovista.DVDLayout.two");
    ASSERT_NE(dynamic_cast<GcEditorPicture*>(byKind[3]), nullptr);
    EXPECT_EQ(byKind[3]->GetWidth(), 7);
    auto* edited = dynamic_cast<TemplateEditorPicture*>(byKind[4]);
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited->GetOwnerWindow(), nullptr) << "the editor's window is kept";
    ASSERT_TRUE(edited->HasSelection());
    const GRect selected = edited->GetSelection()->GetBoundingRect();
    EXPECT_EQ(selected.left, 2);
    EXPECT_EQ(selected.top, 3);
    EXPECT_EQ(selected.right, 10);
    EXPECT_EQ(selected.bottom, 8);

    // The plain picture named in other case: the same file, already open outside the editor.
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.back(),
              "Die Datei " + m_dir + "PLAIN.png ist bereits außerhalb des TemplateEditor-Kontext geöffnet!");
}
