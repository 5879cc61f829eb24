// The gradient picker and editor on the headless display, run modally with input injected while
// they run: clicks and drags on the editor strip, the transparency arrows, names refused, what OK
// writes and deletes (only in the gradients folder), Cancel, a failed write, and their look.
#include "TGradientEditor.h"

#include "GcButton.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "RStr.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TGradientDialog.h"
#include "TIntEdit.h"
#include "TStringGrid.h"
#include "TUpDown.h"
#include "TestEnv.h"
#include "msgbox.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The script message and the guard timer both arrive at the host window's procedure. RunWith tells
// them apart by message number and by timer id.
constexpr UINT kScript = WM_USER + 47;
constexpr UINT_PTR kGuard = 147;

// Builds a gradient with exactly the given stops in their given order. It starts from the default
// gradient and swaps that one's stop list for a new chain. The caller owns the result until it is
// handed to a library.
Gradient* Named(const char* name, std::initializer_list<GradientStop> stops)
{
    Gradient* gradient = Gradients::CreateDefault();
    std::strcpy(gradient->name, name);
    GradientStop* first = nullptr;
    GradientStop** tail = &first;
    for (const GradientStop& stop : stops)
    {
        *tail = new GradientStop(stop);
        // The tail points at the link to be filled next, so the first stop and the later ones are
        // hooked in by the same assignment.
        tail = &(*tail)->next;
    }
    // The default's second stop is deleted again and again until the first stands alone. That one
    // is then freed directly, and the new chain takes its place.
    while (gradient->firstStop->next)
        Gradients::DeleteStop(gradient, gradient->firstStop->next);
    delete gradient->firstStop;
    gradient->firstStop = first;
    return gradient;
}

// Lists regular files as paths relative to the root, without directories. The root must end in a
// slash, or each result would begin with one. Sorting makes two listings comparable, since the
// order of directory iteration is unspecified.
std::vector<std::string> FilesBelow(const std::string& root)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path().string().substr(root.size()));
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const std::string& path)
{
    return testenv::ReadFile(path);
}

// Gives each test a scratch folder holding two gradient files, a library read from them, and
// message boxes that are recorded and answered at once instead of being shown.
class GradientEditorTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_root = testenv::MakeScratchDir("gradients");
        m_folder = m_root + "gradients/";
        std::filesystem::create_directories(m_folder);
        // A file beside the folder that nothing may touch.
        ASSERT_TRUE(testenv::WriteFile(m_root + "x.pgr", "outside"));
        // The seed library serves only to write the files. Its initial entry is taken out and
        // freed first, so that Alpha and Beta are the only gradients saved.
        Gradients seed{GFileName(m_folder.c_str())};
        delete seed.RemoveAt(0);
        seed.Append(
            Named("Alpha",
                  {{0, 0x8000, 0x0000ff, 0}, {0x8000, 0x8000, 0x00ff00, 0}, {0xffff, 0x8000, 0xff0000, 0}}));
        seed.Append(Named("Beta", {{0, 0x8000, 0xffffff, 0}, {0xffff, 0x8000, 0x000000, 0}}));
        ASSERT_TRUE(seed.SaveModified());
        // Read back from disk by a second object, so the tests start from stored gradients: index
        // 0 is Alpha with three stops, index 1 is Beta with two.
        m_library = std::make_unique<Gradients>(GFileName(m_folder.c_str()));
        // The current gradient is a plain pointer into m_library, so it has to be cleared or set
        // anew whenever that library goes away.
        Gradients::SetCurrentGradient(m_library->GetGradient(0));
        m_previousBox = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_messages.push_back(text);
                return m_boxAnswer;
            });
    }
    void TearDown() override
    {
        // The name answer is static and outlives the editor. A test's handler may hold references
        // to that test's local variables, so it must not survive into the next test.
        TGradientEditor::SetNameAnswerForTests(nullptr);
        win32::SetMessageBoxHandler(m_previousBox);
        // Cleared before the library is destroyed, because the pointer refers to a gradient inside
        // it.
        Gradients::SetCurrentGradient(nullptr);
        m_library.reset();
        GuiFixture::TearDown();
    }

    // Runs the form modally; once it runs, `script` injects its input. A guard timer, due only
    // after that input, ends a run that the input did not end with -1.
    int RunWith(SkinForm& form, std::function<void()> script)
    {
        // The host window's procedure is replaced for the length of the run, and everything except
        // the script message and the guard timer is passed on to the previous one.
        TWndMethod previous = m_host->GetWindowProc();
        SkinForm* f = &form;
        m_host->SetWindowProc(
            [this, previous, script, f](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    // Messages still waiting from the opening of the form are handled first, so
                    // that the script meets a form that is set up.
                    Pump();
                    script();
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    // The timer is due after 10 ms of the test clock, so moving that clock on by
                    // 1000 makes it fire without any real waiting.
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    // A window timer repeats until it is killed, so it is stopped at its first
                    // message.
                    KillTimer(m_host->GetHandle(), kGuard);
                    f->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        // Posted before the modal loop starts, so it waits in the queue and the loop itself
        // delivers it. The script therefore runs inside RunModal, while the form is open.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        const int result = form.RunModal();
        // When the script closed the form itself, the timer may still be set. It is killed here so
        // that it cannot reach a later run.
        KillTimer(m_host->GetHandle(), kGuard);
        m_host->SetWindowProc(previous);
        return result;
    }

    // Injected mouse input takes screen coordinates, while the tests think in client coordinates.
    POINT OnScreen(HWND window, int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(window, &p);
        return p;
    }
    // Mouse input at strip coordinates of the editor.
    void StripPress(TGradientEditor& editor, int x, int y, bool down)
    {
        const POINT p =
            OnScreen(editor.GetHandle(), TGradientEditor::kStripLeft + x, TGradientEditor::kStripTop + y);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, down);
        Pump();
    }
    // Moves without touching the button, so after a press it continues a drag. Coordinates outside
    // the strip are allowed and are used to pull stops off it.
    void StripMove(TGradientEditor& editor, int x, int y)
    {
        const POINT p =
            OnScreen(editor.GetHandle(), TGradientEditor::kStripLeft + x, TGradientEditor::kStripTop + y);
        m_display->InjectMouseMove(p.x, p.y);
        Pump();
    }
    void StripClick(TGradientEditor& editor, int x, int y)
    {
        StripPress(editor, x, y, true);
        StripPress(editor, x, y, false);
    }
    // Press and release are both queued before the one Pump. The test clock is not advanced here,
    // so two calls at the same point can count as a double click.
    void ClickWindowAt(HWND window, int x, int y)
    {
        const POINT p = OnScreen(window, x, y);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }
    // Handles waiting messages and forces the outstanding paint before the pixels are read;
    // otherwise the picture could show an earlier state.
    void Shoot(SkinForm& form, const std::string& name)
    {
        Pump();
        UpdateWindow(form.GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(form.GetHandle()), name);
    }

    std::string m_root, m_folder;
    // The dialogs are given this pointer itself, not just the library behind it. After OK the
    // tests therefore fetch gradients from it anew rather than keep older pointers.
    std::unique_ptr<Gradients> m_library;
    std::vector<std::string> m_messages;
    // The answer given to every message box, so a question such as the one before a deletion
    // counts as confirmed.
    int m_boxAnswer = IDOK;
    win32::MessageBoxHandler m_previousBox;
};

// At about 130 units a pixel, 6 pixels from a stop is about 780 units and selects it, while 7
// pixels is about 910 and adds a new stop. The second case expects x = 11, which is 7 pixels right
// of the first stop's place at x = 4.
TEST_F(GradientEditorTest, StopRowClicksSelectWithin799UnitsAndAddBeyond)
{
    // Beta: stops at 0 and 0xffff. Each strip pixel is about 130 position units.
    struct Case
    {
        int x;
        int stops;
        uint32_t selected;
    } cases[] = {{TGradientEditor::XOf(0) + 6, 2, 0},
                 {TGradientEditor::XOf(0) + 7, 3, TGradientEditor::PositionAt(11)},
                 {TGradientEditor::XOf(0xffff) - 6, 2, 0xffff},
                 {256, 3, TGradientEditor::PositionAt(256)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        const uint32_t t = TGradientEditor::PositionAt(c.x);
        // Checks the table itself: a case that expects two stops must lie less than 800 units from
        // one end, and a case that expects three must not.
        ASSERT_EQ(c.stops == 2, t < 800 || t > 0xffff - 800) << t;
        // Each case gets its own editor and so a fresh working copy; a stop added by one case
        // would otherwise change the count in the next.
        TGradientEditor editor(m_host.get(), m_library);
        editor.SetGradientIndex(1);
        int stops = 0;
        // Greater than the highest position, 0xffff, so it can only mean that no stop was
        // selected.
        uint32_t selected = 0x12345;
        const int result = RunWith(editor,
                                   [&]
                                   {
                                       StripClick(editor, c.x, 8);
                                       Gradient* g = editor.GetWorkingLibrary()->GetGradient(1);
                                       stops = Gradients::GetStopCount(g);
                                       selected = g->selectedStop ? g->selectedStop->position : 0x12345;
                                       editor.CancelButtonClick(nullptr);
                                   });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(selected, c.selected);
    }
    // The program's library is untouched.
    EXPECT_EQ(Gradients::GetStopCount(m_library->GetGradient(1)), 2);
}

// While a stop is held outside the strip it is missing from the list, and it returns with its
// colour once the mouse is back inside. Releasing outside makes the removal final. The last two
// stops cannot be dragged off.
TEST_F(GradientEditorTest, AStopDraggedOffComesBackWithItsColourOrStaysRemoved)
{
    TGradientEditor editor(m_host.get(), m_library);
    editor.SetGradientIndex(0);
    std::vector<std::string> log;
    auto stops = [&]
    {
        std::string text;
        // The mask drops the top byte, which holds the transparency, so only the colour is
        // compared.
        for (const GradientStop* s = editor.GetWorkingLibrary()->GetGradient(0)->firstStop; s; s = s->next)
            text += std::to_string(s->position) + ":" + std::to_string(s->color & 0xffffff) + " ";
        return text;
    };
    const int middle = TGradientEditor::XOf(0x8000);
    RunWith(editor,
            [&]
            {
                StripPress(editor, middle, 8, true);
                // A y of -20 lies above the strip, so Alpha's middle stop leaves the gradient
                // while the button is still down.
                StripMove(editor, middle, -20);
                log.push_back(stops());
                // Back inside at x = 100: the stop reappears at the new position, still green
                // (65280 is 0x00ff00).
                StripMove(editor, 100, 8);
                StripPress(editor, 100, 8, false);
                log.push_back(stops());
                // Off again, released outside: removed.
                StripPress(editor, 100, 8, true);
                StripMove(editor, 100, -20);
                StripPress(editor, 100, -20, false);
                log.push_back(stops());
                // With two stops left the stop just moves.
                StripPress(editor, TGradientEditor::XOf(0), 8, true);
                StripMove(editor, TGradientEditor::XOf(0), -20);
                // Only x counts now. The stop follows to 40 although the mouse is still above the
                // strip.
                StripMove(editor, 40, -20);
                StripPress(editor, 40, -20, false);
                log.push_back(stops());
                editor.CancelButtonClick(nullptr);
            });
    const std::string at100 = std::to_string(TGradientEditor::PositionAt(100));
    const std::string at40 = std::to_string(TGradientEditor::PositionAt(40));
    EXPECT_EQ(log,
              (std::vector<std::string>{"0:255 65535:16711680 ", "0:255 " + at100 + ":65280 65535:16711680 ",
                                        "0:255 65535:16711680 ", at40 + ":255 65535:16711680 "}));
}

TEST_F(GradientEditorTest, MidpointsDragAndTheTransparencyArrowsApplyTheShownValue)
{
    TGradientEditor editor(m_host.get(), m_library);
    editor.SetGradientIndex(1);
    // The starting values differ from the expected results, so a drag or an arrow click without
    // effect makes the test fail.
    uint32_t midpointFar = 1, midpointBefore = 1, transparency = 0;
    int shown = -1;
    RunWith(editor,
            [&]
            {
                Gradient* g = editor.GetWorkingLibrary()->GetGradient(1);
                // The midpoint marker of the only segment sits at the strip's middle.
                const int at = TGradientEditor::XOf(0x8000);
                StripPress(editor, at, TGradientEditor::kStripHeight - 4, true);
                // A segment is identified by the stop at its left end.
                EXPECT_EQ(g->selectedSegment, g->firstStop);
                // 30 pixels past the right end: the midpoint stops at 0xffff, the end of its
                // segment. The move to -30 below stops at 0 in the same way.
                StripMove(editor, TGradientEditor::kStripWidth + 30, TGradientEditor::kStripHeight - 4);
                midpointFar = g->firstStop->midpoint;
                StripMove(editor, -30, TGradientEditor::kStripHeight - 4);
                midpointBefore = g->firstStop->midpoint;
                StripPress(editor, -30, TGradientEditor::kStripHeight - 4, false);

                // The first stop selected; each up-arrow step applies the value the field shows.
                StripClick(editor, TGradientEditor::XOf(0), 8);
                // A failed ASSERT leaves only this lambda, before Cancel is reached. The guard
                // timer then closes the form, so the test still ends.
                ASSERT_EQ(g->selectedStop, g->firstStop);
                RECT r;
                GetWindowRect(editor.TranspEditA->GetHandle(), &r);
                // Three pixels below the top edge is in the upper half of the control, which is
                // the up arrow.
                POINT up = {(r.left + r.right) / 2, r.top + 3};
                for (int i = 0; i < 3; ++i)
                {
                    m_display->InjectMouseMove(up.x, up.y);
                    m_display->InjectButton(up.x, up.y, 1, true);
                    m_display->InjectButton(up.x, up.y, 1, false);
                    Pump();
                }
                shown = editor.TranspEditA->GetPosition();
                transparency = g->firstStop->color >> 24;
                EXPECT_TRUE(g->modified);
                editor.CancelButtonClick(nullptr);
            });
    EXPECT_EQ(midpointFar, 0xffffu);
    EXPECT_EQ(midpointBefore, 0u);
    EXPECT_EQ(shown, 3);
    // The field shows percent while the stop stores 0 to 255 in the top byte of its colour. The
    // integer division cuts 7.65 down to 7.
    EXPECT_EQ(transparency, 3u * 255 / 100);
}

// The field keeps its width beside its arrows, so that a fully transparent stop reads "100" and not
// the first digit of it (attaching the arrows narrows the field by their width).
TEST_F(GradientEditorTest, TheTransparencyFieldStandsBesideItsArrowsAndShowsAHundred)
{
    TGradientEditor editor(m_host.get(), m_library);
    editor.SetGradientIndex(1);
    std::string text;
    int fieldWidth = 0, fieldLeft = 0, arrowsLeft = 0, arrowsWidth = 0, textWidth = 0, clientWidth = 0;
    RunWith(editor,
            [&]
            {
                // Beta's last stop is opaque black: made fully transparent through the field.
                StripClick(editor, TGradientEditor::XOf(0xffff), 8);
                // Setting the text works like typing it and applies to the selected stop, which is
                // why the last stop is clicked first.
                editor.TranspEdit->SetText("100");
                Pump();
                text = editor.TranspEdit->GetText().c_str();
                fieldLeft = editor.TranspEdit->GetLeft();
                fieldWidth = editor.TranspEdit->GetWidth();
                arrowsLeft = editor.TranspEditA->GetLeft();
                arrowsWidth = editor.TranspEditA->GetWidth();
                RECT client;
                GetClientRect(editor.TranspEdit->GetHandle(), &client);
                clientWidth = client.right - client.left;
                HDC dc = GetDC(editor.TranspEdit->GetHandle());
                // The text is measured in the field's own font, since a new device context starts
                // with the system font. The earlier font is selected again before the context is
                // released.
                HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(
                                                    editor.TranspEdit->GetHandle(), WM_GETFONT, 0, 0)));
                SIZE size{};
                GetTextExtentPoint32A(dc, "100", 3, &size);
                textWidth = size.cx;
                SelectObject(dc, font);
                ReleaseDC(editor.TranspEdit->GetHandle(), dc);
                editor.CancelButtonClick(nullptr);
            });
    EXPECT_EQ(text, "100");
    EXPECT_EQ(fieldLeft, 36);
    EXPECT_EQ(fieldWidth, 29);
    EXPECT_EQ(arrowsLeft, fieldLeft + fieldWidth) << "the arrows cover the field";
    EXPECT_EQ(arrowsWidth, 15);
    EXPECT_LT(textWidth, clientWidth) << "\"100\" does not fit into the field";
}

TEST_F(GradientEditorTest, NamesThatAreTakenOrNotPlainFileNamesAreRefused)
{
    TGradientEditor editor(m_host.get(), m_library);
    std::vector<std::pair<std::string, bool>> results;
    RunWith(editor,
            [&]
            {
                // "alpha" and "BETA" differ from the existing names only in case and still count
                // as taken. Only the last name is free and well formed.
                for (const char* name : {"", "../x", "a/b", ".x", "tab\tname", "alpha", "BETA", "Gamma"})
                    results.emplace_back(name, editor.CheckName(name));
                editor.CancelButtonClick(nullptr);
            });
    EXPECT_EQ(results, (std::vector<std::pair<std::string, bool>>{{"", false},
                                                                  {"../x", false},
                                                                  {"a/b", false},
                                                                  {".x", false},
                                                                  {"tab\tname", false},
                                                                  {"alpha", false},
                                                                  {"BETA", false},
                                                                  {"Gamma", true}}));
    const std::string inadmissible = LoadRStrGString(49372).GetData();
    const std::string exists = LoadRStrGString(49449).GetData();
    // Seven names are refused but six messages appear: the five malformed names bring the first
    // text four times, so one of them is refused silently.
    EXPECT_EQ(m_messages, (std::vector<std::string>{inadmissible, inadmissible, inadmissible, inadmissible,
                                                    exists, exists}));
}

TEST_F(GradientEditorTest, OkWritesAndDeletesOnlyInTheFolderAndCancelChangesNoFile)
{
    const std::vector<std::string> before = FilesBelow(m_root);
    const std::string alpha = Bytes(m_folder + "Alpha.pgr");
    std::vector<std::string> asked;
    // The length of the log also selects the answer: the first question after a clear gets "../x",
    // and later ones get "Gamma".
    TGradientEditor::SetNameAnswerForTests(
        [&](int caption, const GString& text)
        {
            asked.push_back(std::to_string(caption) + ":" + text.GetData());
            // "../x" is refused and asked again; then the plain name.
            return GString(asked.size() == 1 ? "../x" : "Gamma");
        });
    {
        // Cancel after edits, a new gradient and a deletion: nothing changes.
        TGradientEditor editor(m_host.get(), m_library);
        // Kept to show that Cancel leaves the very same library object in place, not merely one
        // with equal contents.
        Gradients* library = m_library.get();
        const int result = RunWith(editor,
                                   [&]
                                   {
                                       StripClick(editor, 200, 8);
                                       editor.DeleteButtonClick(nullptr);
                                       editor.NewButtonClick(nullptr);
                                       editor.CancelButtonClick(nullptr);
                                   });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(m_library.get(), library);
        EXPECT_EQ(FilesBelow(m_root), before);
        EXPECT_EQ(Bytes(m_folder + "Alpha.pgr"), alpha);
    }
    // Emptying the log also restarts the answers, so the refused name comes first again in the
    // second run.
    asked.clear();
    m_messages.clear();
    // Delete Alpha, make Gamma, rename Beta to "Beta 2", OK.
    TGradientEditor editor(m_host.get(), m_library);
    editor.SetGradientIndex(0);
    const int result = RunWith(editor,
                               [&]
                               {
                                   editor.DeleteButtonClick(nullptr);
                                   editor.NewButtonClick(nullptr);
                                   // Replaced in the middle of the run, so the rename gets its own
                                   // answer and adds nothing to the log of questions.
                                   TGradientEditor::SetNameAnswerForTests([](int, const GString&)
                                                                          { return GString("Beta 2"); });
                                   // With Alpha deleted, Beta has moved up to index 0 and the new
                                   // Gamma follows at index 1.
                                   editor.SetGradientIndex(0);
                                   editor.RenameButtonClick(nullptr);
                                   editor.OkButtonClick(nullptr);
                               });
    EXPECT_EQ(result, 1);
    // The first question starts with empty text. The second offers the refused name again, so that
    // the user can correct it.
    EXPECT_EQ(asked, (std::vector<std::string>{"49800:", "49800:../x"}));
    EXPECT_EQ(m_messages.size(), 2u); // the deletion's question and the refused name
    // Alpha's file is gone, and the rename has left no "Beta.pgr" beside the new file. The file
    // outside the folder is still there.
    EXPECT_EQ(FilesBelow(m_root),
              (std::vector<std::string>{"gradients/Beta 2.pgr", "gradients/Gamma.pgr", "x.pgr"}));
    EXPECT_EQ(Bytes(m_root + "x.pgr"), "outside");
    ASSERT_EQ(m_library->GetCount(), 2);
    EXPECT_STREQ(m_library->GetGradient(0)->name, "Beta 2");
    EXPECT_STREQ(m_library->GetGradient(1)->name, "Gamma");
    // OK also makes the editor's chosen gradient the current one, and the pointer must lead into
    // the library that m_library now holds.
    EXPECT_EQ(Gradients::GetCurrentGradient(), m_library->GetGradient(editor.GetGradientIndex()));
    // The new files read back as the library holds them.
    Gradients again{GFileName(m_folder.c_str())};
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(Gradients::GetStopCount(again.GetGradient(1)), 2);
    // A new gradient begins with white whose top byte is 0xff, which means fully transparent.
    EXPECT_EQ(again.GetGradient(1)->firstStop->color, 0xFFFFFFFFu);
}

// OK takes over the edited library even when a file cannot be written. The gradient keeps its
// modified mark, so a later save tries it again, while gradients that needed no writing stay
// unmarked.
TEST_F(GradientEditorTest, AGradientThatCouldNotBeWrittenStaysModifiedAfterOk)
{
    // A folder in the file's place: the write fails.
    std::filesystem::create_directories(m_folder + "Gamma.pgr");
    TGradientEditor::SetNameAnswerForTests([](int, const GString&) { return GString("Gamma"); });
    TGradientEditor editor(m_host.get(), m_library);
    RunWith(editor,
            [&]
            {
                editor.NewButtonClick(nullptr);
                editor.OkButtonClick(nullptr);
            });
    ASSERT_EQ(m_messages.size(), 1u);
    // Only a part of the text is compared, so the rest of the message may vary.
    EXPECT_NE(m_messages[0].find("Cannot open the file"), std::string::npos);
    ASSERT_EQ(m_library->GetCount(), 3);
    EXPECT_STREQ(m_library->GetGradient(2)->name, "Gamma");
    EXPECT_TRUE(m_library->GetGradient(2)->modified);
    EXPECT_FALSE(m_library->GetGradient(0)->modified);
    // Once the place is free, the next save writes it.
    std::filesystem::remove(m_folder + "Gamma.pgr");
    EXPECT_TRUE(m_library->SaveModified());
    // The check for a regular file matters here, because a plain existence test would also accept
    // the folder that stood in this place before.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "Gamma.pgr"));
}

TEST_F(GradientEditorTest, PickerDoubleClickChoosesTheRow)
{
    TGradientDialog dialog(m_host.get(), m_library);
    const int result = RunWith(dialog,
                               [&]
                               {
                                   // The picker opens on the current gradient. Alpha has index 0
                                   // and stands in row 1, so a gradient's row is its index plus
                                   // one, and row 2 below is Beta.
                                   EXPECT_EQ(dialog.GradientGrid->GetRow(), 1);
                                   const TRect cell = dialog.GradientGrid->CellRect(1, 2);
                                   const int x = (cell.left + cell.right) / 2 + 1,
                                             y = (cell.top + cell.bottom) / 2 + 1;
                                   // Two clicks at one point, with the test clock standing still
                                   // between them, form the double click that closes the dialog
                                   // with result 1.
                                   ClickWindowAt(dialog.GradientGrid->GetHandle(), x, y);
                                   ClickWindowAt(dialog.GradientGrid->GetHandle(), x, y);
                               });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.GetSelectedGradient(), m_library->GetGradient(1));
}

TEST_F(GradientEditorTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder))
        GTEST_SKIP() << "no generated skins";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin instance is global, so the previous one is remembered and put back at the end; the
    // local skins object dies with this test.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    m_library.reset(new Gradients(GFileName(SHIPPED_GRADIENTS)));
    // Replacing the library freed the gradient that was current, so the pointer is set again at
    // once, before a dialog can use it.
    Gradients::SetCurrentGradient(m_library->GetGradient(3));
    {
        // The inner block destroys both forms while the skins they were drawn with are still
        // installed.
        TGradientDialog dialog(m_host.get(), m_library);
        RunWith(dialog,
                [&]
                {
                    Shoot(dialog, "gradient-picker");
                    dialog.SetModalResult(2);
                });
        TGradientEditor editor(m_host.get(), m_library);
        editor.SetGradientIndex(3);
        RunWith(editor,
                [&]
                {
                    // A click in the stop row selects a stop or adds one, so the picture shows the
                    // editor with a selection.
                    StripClick(editor, 300, 8);
                    Shoot(editor, "gradient-editor");
                    editor.CancelButtonClick(nullptr);
                });
    }
    SkinSrv::SetInstance(previous);
}

} // namespace
