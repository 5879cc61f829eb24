// The brush editor on the headless display, in step with the tool service through the core: the
// note for a tool without a brush, typing and the arrows, the greyed groups, template copies, saving
// into the brush file (read back by Python's struct), deleting saved brushes only, a failed save,
// and the tip chooser's buttons, glyphs and choice; screenshots of its pages and of the chooser.
#include "TBrushDialog.h"

#include "Brush.h"
#include "BrushSrv.h"
#include "Core.h"
#include "CoreHost.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "PaintBrushToolMode.h"
#include "PaintToolSupport.h"
#include "PushToolMode.h"
#include "RStr.h"
#include "TBitmapChooser.h"
#include "TCheckBox.h"
#include "TControlScrollBar.h"
#include "TEdit.h"
#include "TEditDlg.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TPageControl.h"
#include "TScreen.h"
#include "TScrollBox.h"
#include "TSpeedButton.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "TUpDown.h"
#include "TestEnv.h"
#include "ToolModeSrv.h"
#include "msgbox.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using painttest::ScopedBrushLibrary;

namespace
{

constexpr UINT kScript = WM_APP + 91;

std::string Text(TCustomEdit* edit)
{
    return edit->GetText().c_str();
}

// A tip picture file of the records as given: each the magic, the side and side x side bytes,
// unless a record says otherwise.
struct TipRecord
{
    int32_t side;
    uint8_t fill = 255;
    const char* magic = "TBS\n";
    // Bytes of the picture actually written; -1 for all of them.
    long long written = -1;
};

void WriteTips(const std::string& path, const std::vector<TipRecord>& records)
{
    std::ofstream out(path, std::ios::binary);
    for (const TipRecord& r : records)
    {
        out.write(r.magic, 4);
        const uint32_t u = uint32_t(r.side);
        const char side[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        out.write(side, 4);
        const long long all = r.side > 0 ? (long long)r.side * r.side : 0;
        const std::string picture(size_t(r.written < 0 ? all : r.written), char(r.fill));
        out.write(picture.data(), std::streamsize(picture.size()));
    }
}

class BrushDialogTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_tipFile = testenv::MakeScratchDir("brushtips") + "brshp.dat";
        WriteTips(m_tipFile, {{5}, {20, 128}, {64}});
        m_tools.AddMode(new PushToolMode());
        m_tools.AddMode(new PaintBrushToolMode());
        Core::SetToolModeSrv(&m_tools);
        // The core's editor is made as the program makes it, docked in the test's window.
        g_coreHost.createBrushDialog = [this]() -> std::unique_ptr<BrushDialog>
        {
            auto editor = std::make_unique<TBrushDialog>(nullptr, &m_library.Get(), m_tipFile);
            editor->SetParent(m_host.get());
            editor->SetBounds(0, 0, TBrushDialog::kWidth, TBrushDialog::kHeight);
            editor->Show();
            return editor;
        };
        Core::SetToolMode(PaintBrushToolMode::kId, true);
        Core::CreateBrushDialog();
        m_editor = dynamic_cast<TBrushDialog*>(Core::GetBrushDialog());
        ASSERT_NE(m_editor, nullptr);
        m_previousBox = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_messages.push_back(text);
                return IDOK;
            });
        Pump();
    }
    void TearDown() override
    {
        win32::SetMessageBoxHandler(m_previousBox);
        Core::DeleteBrushDialog();
        g_coreHost.createBrushDialog = nullptr;
        Core::SetToolModeSrv(nullptr);
        GuiFixture::TearDown();
    }

    Brush* ToolBrush() const { return dynamic_cast<Brush*>(Core::GetCurrentToolBrush()); }
    std::string BrushFile() { return m_library.Get().GetFilePath().string(); }

    void Show(TTabSheet* page)
    {
        m_editor->PageControl1->SetActivePage(page);
        Pump();
    }
    // As typing does: the text replaced through the selection, which marks the field modified.
    static void Type(TCustomEdit* edit, const char* text)
    {
        edit->SelectAll();
        edit->SetSelText(text);
    }
    POINT OnScreen(TControl* control, int x, int y)
    {
        const TPoint p = control->ClientToScreen(TPoint(x, y));
        return POINT{p.x, p.y};
    }
    void ClickOn(TControl* control, int x, int y)
    {
        const POINT p = OnScreen(control, x, y);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
        // Away, so that the next click is no double click.
        m_display->InjectMouseMove(p.x + 300, p.y + 300);
        m_clock.Advance(1000);
        Pump();
    }
    void ClickUpArrow(TUpDown* arrows) { ClickOn(arrows, arrows->GetWidth() / 2, 3); }
    void ClickItem(int index)
    {
        TListBox* list = m_editor->TemplatesListBox;
        SendMessageA(list->GetHandle(), LB_SETTOPINDEX, WPARAM(index), 0);
        const int row = int(SendMessageA(list->GetHandle(), LB_GETITEMHEIGHT, 0, 0));
        const int top = int(SendMessageA(list->GetHandle(), LB_GETTOPINDEX, 0, 0));
        ClickOn(list, 20, (index - top) * row + row / 2);
    }
    // Presses Save and answers the name dialog with each name in turn (an empty one cancels), the
    // way the user types into it.
    void SaveAs(std::vector<std::string> names)
    {
        size_t next = 0;
        TWndMethod previous = m_host->GetWindowProc();
        m_host->SetWindowProc(
            [&, previous](TMessage& m)
            {
                if (m.Msg != kScript)
                    return previous(m);
                for (int i = 0; i < Screen->GetFormCount(); ++i)
                    if (auto* dialog = dynamic_cast<TEditDlg*>(Screen->GetForm(i));
                        dialog && dialog->IsModal())
                    {
                        m_asked.push_back(dialog->GetText().GetData());
                        const std::string name = next < names.size() ? names[next++] : std::string();
                        if (name.empty())
                            dialog->SetModalResult(2);
                        else
                        {
                            dialog->SetText(GString(name.c_str()));
                            dialog->SetModalResult(1);
                        }
                        // The dialog may come again.
                        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
                        return;
                    }
            });
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        m_editor->SaveButtonClick(m_editor->SaveButton.get());
        m_host->SetWindowProc(previous);
        Pump();
    }
    // The record of the brush file at the index, through Python's struct: name, userBrush, size.
    std::string PythonRecord(int index)
    {
        const std::string script =
            "import struct,sys\n"
            "d=open(sys.argv[1],'rb').read(); i=0; k=0\n"
            "while i+204<=len(d):\n"
            "  f=struct.unpack_from('<35i',d,i+64); n=f[34]\n"
            "  if k==" +
            std::to_string(index) +
            ":\n"
            "    print(d[i:i+64].rstrip(b'\\0').decode(), f[11], f[12], len(d)); break\n"
            "  i+=204+n*n; k+=1\n";
        const std::string file = testenv::MakeScratchDir("brushrecord") + "read.py";
        testenv::WriteFile(file, script);
        int status = -1;
        std::string out = testenv::RunCommand("python3 " + file + " '" + BrushFile() + "'", &status);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return status == 0 ? out : "python failed";
    }
    void Shoot(const std::string& name)
    {
        Pump();
        UpdateWindow(m_editor->GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(m_editor->GetHandle()), name);
    }

    ScopedBrushLibrary m_library;
    ToolModeSrv m_tools;
    std::string m_tipFile;
    TBrushDialog* m_editor = nullptr;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_asked;
    win32::MessageBoxHandler m_previousBox;
};

TEST_F(BrushDialogTest, FollowsTheCurrentToolAndShowsOnlyTheNoteForOneWithoutABrush)
{
    Brush* paint = ToolBrush();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(m_editor->GetShownBrush(), paint);
    EXPECT_TRUE(m_editor->PageControl1->GetVisible());
    EXPECT_FALSE(m_editor->NoOptions->GetVisible());
    EXPECT_EQ(Text(m_editor->BrushSize), std::to_string(paint->GetSize()));

    ASSERT_TRUE(Core::SetToolMode(PushToolMode::kId, false));
    EXPECT_EQ(m_editor->GetShownBrush(), nullptr);
    EXPECT_FALSE(m_editor->PageControl1->GetVisible());
    EXPECT_TRUE(m_editor->NoOptions->GetVisible());
    EXPECT_EQ(std::string(m_editor->NoOptions->GetCaption().c_str()),
              "No paintbrush options available for selected tool.");
    Shoot("brush-editor-no-options");

    // Back to the paint brush: its brush again, every field loaded.
    ASSERT_TRUE(Core::SetToolMode(PaintBrushToolMode::kId, false));
    EXPECT_EQ(m_editor->GetShownBrush(), paint);
    EXPECT_TRUE(m_editor->PageControl1->GetVisible());
    // A new brush of the tool, from anywhere, is shown as it comes.
    m_tools.GetCurrentMode(false)->SetBrushByName("Round 7");
    ASSERT_NE(ToolBrush(), paint);
    EXPECT_EQ(m_editor->GetShownBrush(), ToolBrush());
    EXPECT_EQ(Text(m_editor->BrushSize), "11");
}

TEST_F(BrushDialogTest, TypedValuesAreKeptWithinTheRangeAndLettersKeepTheValue)
{
    Brush* brush = ToolBrush();
    // Key by key: each number goes to the brush as it is typed, 300 is shown and set as 200.
    m_editor->BrushSize->SetFocus();
    m_editor->BrushSize->SelectAll();
    for (const char* key : {"3", "0", "0"})
    {
        m_display->InjectChar(key);
        Pump();
    }
    EXPECT_EQ(Text(m_editor->BrushSize), "200");
    EXPECT_EQ(brush->GetSize(), 200);
    EXPECT_EQ(brush->GetTipSize(), 200);
    Type(m_editor->BrushSize, "abc");
    EXPECT_EQ(Text(m_editor->BrushSize), "200");
    EXPECT_EQ(brush->GetSize(), 200);

    // The ranges of the fields: below, above and within.
    struct Case
    {
        TEdit* edit;
        const char* typed;
        const char* shown;
        std::function<int()> value;
    } cases[] = {
        {m_editor->BrushStep, "6000", "5000", [&] { return brush->GetStep(); }},
        {m_editor->BrushStep, "0", "1", [&] { return brush->GetStep(); }},
        {m_editor->BrushRotate, "360", "359", [&] { return brush->GetRotate(); }},
        {m_editor->BrushPressure, "-", "1", [&] { return brush->GetPressure(); }},
        {m_editor->BrushSoft, "50", "50", [&] { return brush->GetSoft(); }},
        {m_editor->BrushFader, "101", "100", [&] { return brush->GetFader(); }},
        {m_editor->BrushDots, "0", "1", [&] { return brush->GetDots(); }},
        {m_editor->BrushOrbitRadius, "77", "77", [&] { return brush->GetOrbitRadius(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Type(c.edit, c.typed);
        EXPECT_EQ(Text(c.edit), c.shown);
        EXPECT_EQ(std::to_string(c.value()), c.shown);
    }

    // Loading writes the fields without writing back: a brush of other values is shown as it is.
    ASSERT_TRUE(Core::SetToolMode(PushToolMode::kId, false));
    m_tools.GetMode(PaintBrushToolMode::kId)->SetBrushByName("Round 2");
    ASSERT_TRUE(Core::SetToolMode(PaintBrushToolMode::kId, false));
    Brush* other = ToolBrush();
    EXPECT_EQ(Text(m_editor->BrushSize), std::to_string(other->GetSize()));
    EXPECT_EQ(Text(m_editor->BrushStep), std::to_string(other->GetStep()));
    EXPECT_EQ(m_library.Get().FindBrush("Round 2")->GetStep(), other->GetStep());
}

TEST_F(BrushDialogTest, ArrowsStepWithinTheRangeAndTheFlatnessFieldFollows)
{
    Brush* brush = ToolBrush();
    brush->SetSize(199);
    m_editor->LoadControls();
    ClickUpArrow(m_editor->BrushSizeA);
    EXPECT_EQ(brush->GetSize(), 200);
    EXPECT_EQ(Text(m_editor->BrushSize), "200");
    ClickUpArrow(m_editor->BrushSizeA);
    EXPECT_EQ(brush->GetSize(), 200);

    // The flatness arrows stop at 99; the field itself takes 100 when it is left.
    brush->SetFlat(98);
    m_editor->LoadControls();
    ClickUpArrow(m_editor->BrushFlatA);
    EXPECT_EQ(brush->GetFlat(), 99);
    EXPECT_EQ(m_editor->BrushFlat->GetPosition(), 99);
    ClickUpArrow(m_editor->BrushFlatA);
    EXPECT_EQ(brush->GetFlat(), 99);
    m_editor->BrushFlat->SetFocus();
    Type(m_editor->BrushFlat, "100");
    m_editor->BrushSize->SetFocus();
    Pump();
    EXPECT_EQ(brush->GetFlat(), 100);
}

TEST_F(BrushDialogTest, TheGroupsGreyOutWithTheirSwitchesAndKeepTheirValues)
{
    Brush* brush = ToolBrush();
    brush->SetOrbitsActive(true);
    brush->SetOrbitNum(5);
    brush->SetOrbitRadius(7);
    brush->SetDotLinear(true);
    brush->SetDotHue(33);
    m_editor->LoadControls();
    Show(m_editor->OrbitsSheet);
    EXPECT_TRUE(m_editor->OrbitsActivate->GetChecked());
    EXPECT_TRUE(m_editor->BrushOrbitNum->GetEnabled());
    EXPECT_TRUE(m_editor->OrbitsMiddle->GetEnabled());
    Shoot("brush-editor-orbitals");

    ClickOn(m_editor->OrbitsActivate, 6, 8);
    EXPECT_FALSE(brush->IsOrbitsActive());
    for (TWinControl* control : {static_cast<TWinControl*>(m_editor->BrushOrbitNum),
                                 static_cast<TWinControl*>(m_editor->BrushOrbitNumA),
                                 static_cast<TWinControl*>(m_editor->BrushOrbitRadius),
                                 static_cast<TWinControl*>(m_editor->BrushOrbitSpeedGrow),
                                 static_cast<TWinControl*>(m_editor->OrbitsMiddle)})
        EXPECT_FALSE(control->GetEnabled()) << control->ClassName().c_str();
    EXPECT_EQ(Text(m_editor->BrushOrbitNum), "5");
    EXPECT_EQ(Text(m_editor->BrushOrbitRadius), "7");
    EXPECT_EQ(brush->GetOrbitNum(), 5);
    EXPECT_EQ(brush->GetOrbitRadius(), 7);

    Show(m_editor->DotsSheet);
    EXPECT_TRUE(m_editor->BrushDotHue->GetEnabled());
    ClickOn(m_editor->BrushDotLinear, 6, 8);
    EXPECT_FALSE(brush->IsDotLinear());
    EXPECT_FALSE(m_editor->BrushDotHue->GetEnabled());
    EXPECT_FALSE(m_editor->BrushDotBrightA->GetEnabled());
    EXPECT_EQ(Text(m_editor->BrushDotHue), "33");
    // The ranges go to the brush with the number beside each bar.
    m_editor->BrushDotSatMax->SetPosition(140);
    EXPECT_EQ(brush->GetDotSatMax(), 140);
    EXPECT_EQ(std::string(m_editor->BrushDotSatMaxValue->GetCaption().c_str()), "140");
    Shoot("brush-editor-dots");

    // An orbit count of 0 (a damaged file) is shown and kept as 1.
    brush->SetOrbitNum(0);
    m_editor->LoadControls();
    EXPECT_EQ(brush->GetOrbitNum(), 1);
    EXPECT_EQ(Text(m_editor->BrushOrbitNum), "1");
}

TEST_F(BrushDialogTest, ATemplateIsACopyGivenToTheCurrentTool)
{
    Show(m_editor->TemplatesSheet);
    ASSERT_EQ(m_editor->TemplatesListBox->GetItems()->GetCount(), BrushSrv::kToolBrushes);
    Shoot("brush-editor-templates");
    ClickItem(3);
    Brush* tool = ToolBrush();
    const Brush& library = m_library.Get().GetBrush(3);
    ASSERT_NE(tool, &library);
    EXPECT_EQ(m_editor->GetShownBrush(), tool);
    EXPECT_EQ(std::string(tool->GetName().GetData()), "Round 3");
    EXPECT_EQ(m_editor->TemplatesListBox->GetItemIndex(), 3);
    EXPECT_FALSE(m_editor->DeleteButton->IsEnabled());
    // Edits change the tool's copy only.
    const int size = library.GetSize();
    Type(m_editor->BrushSize, "150");
    EXPECT_EQ(tool->GetSize(), 150);
    EXPECT_EQ(library.GetSize(), size);
}

TEST_F(BrushDialogTest, SavingAppendsAUserBrushAndWritesTheFile)
{
    ASSERT_FALSE(std::filesystem::exists(BrushFile()));
    Brush* tool = ToolBrush();
    Type(m_editor->BrushSize, "40");
    Type(m_editor->BrushSoft, "50");
    // A taken name is refused with the library's message, and the dialog comes again with the
    // shown brush's name; a name is cut at its first dot.
    SaveAs({"Round 5", "My brush.v2"});
    EXPECT_EQ(m_messages, (std::vector<std::string>{"A brush with this name already exists."}));
    EXPECT_EQ(m_asked, (std::vector<std::string>{"Round 0", "Round 0"}));
    ASSERT_EQ(m_library.Get().GetCount(), size_t(BrushSrv::kToolBrushes) + 1);
    const Brush& saved = m_library.Get().GetBrush(BrushSrv::kToolBrushes);
    EXPECT_EQ(std::string(saved.GetName().GetData()), "My brush");
    EXPECT_TRUE(saved.IsUserBrush());
    EXPECT_EQ(saved.GetSize(), 40);
    EXPECT_EQ(saved.GetSoft(), 50);
    // The tool keeps its own brush, now of that name, and not the library's.
    EXPECT_EQ(ToolBrush(), tool);
    EXPECT_NE(ToolBrush(), &saved);
    EXPECT_EQ(std::string(tool->GetName().GetData()), "My brush");
    EXPECT_FALSE(tool->IsUserBrush());
    EXPECT_EQ(m_editor->TemplatesListBox->GetItems()->GetCount(), BrushSrv::kToolBrushes + 1);
    // The file holds every brush, the new one last with the user flag, as Python reads it.
    const std::string record = PythonRecord(BrushSrv::kToolBrushes);
    EXPECT_EQ(record.substr(0, record.rfind(' ')), "My brush 1 40");
    EXPECT_EQ(PythonRecord(0).substr(0, 11), "Round 0 0 4");
    BrushSrv reloaded(m_library.Get().GetFilePath().parent_path());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetCount(), size_t(BrushSrv::kToolBrushes) + 1);

    // Cancel saves nothing.
    SaveAs({""});
    EXPECT_EQ(m_library.Get().GetCount(), size_t(BrushSrv::kToolBrushes) + 1);
}

TEST_F(BrushDialogTest, DeleteTakesOnlySavedBrushesAndLeavesTheLibraryAlone)
{
    SaveAs({"Mine"});
    ASSERT_EQ(m_library.Get().GetCount(), size_t(BrushSrv::kToolBrushes) + 1);
    Show(m_editor->TemplatesSheet);
    // A shipped brush cannot be deleted.
    ClickItem(2);
    EXPECT_FALSE(m_editor->DeleteButton->IsEnabled());
    m_editor->DeleteButtonClick(m_editor->DeleteButton.get());
    EXPECT_EQ(m_library.Get().GetCount(), size_t(BrushSrv::kToolBrushes) + 1);

    ClickItem(BrushSrv::kToolBrushes);
    EXPECT_TRUE(m_editor->DeleteButton->IsEnabled());
    const std::string before = testenv::ReadFile(BrushFile());
    m_editor->DeleteButtonClick(m_editor->DeleteButton.get());
    EXPECT_EQ(m_library.Get().FindBrush("Mine"), nullptr);
    EXPECT_EQ(m_library.Get().GetCount(), size_t(BrushSrv::kToolBrushes));
    EXPECT_FALSE(m_editor->DeleteButton->IsEnabled());
    EXPECT_EQ(m_editor->TemplatesListBox->GetItems()->GetCount(), BrushSrv::kToolBrushes);
    EXPECT_LT(testenv::ReadFile(BrushFile()).size(), before.size());
    // The editor shows a copy of the first brush, which the current tool holds.
    Brush* shown = m_editor->GetShownBrush();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, ToolBrush());
    EXPECT_NE(shown, &m_library.Get().GetBrush(0));
    EXPECT_EQ(std::string(shown->GetName().GetData()), "Round 0");
    // Edits from here on leave the library, and what the next save writes, as they were.
    const BrushParams first = m_library.Get().GetBrush(0).GetParams();
    Type(m_editor->BrushSize, "77");
    Type(m_editor->BrushStep, "300");
    EXPECT_EQ(shown->GetSize(), 77);
    EXPECT_EQ(std::memcmp(&m_library.Get().GetBrush(0).GetParams(), &first, sizeof first), 0);
}

TEST_F(BrushDialogTest, AFailedSaveWarnsAndLeavesTheBrushFileAsItWas)
{
    SaveAs({"Kept"});
    const std::string before = testenv::ReadFile(BrushFile());
    ASSERT_FALSE(before.empty());
    // The temporary file cannot be made: a folder stands in its place.
    ASSERT_TRUE(std::filesystem::create_directory(m_library.Get().GetTempPath()));
    SaveAs({"Second"});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Cannot open the file " + BrushFile() + "!");
    // The library keeps the brush; the file is byte for byte the old one.
    EXPECT_NE(m_library.Get().FindBrush("Second"), nullptr);
    EXPECT_EQ(testenv::ReadFile(BrushFile()), before);
    EXPECT_EQ(m_editor->TemplatesListBox->GetItems()->GetCount(), BrushSrv::kToolBrushes + 2);
}

TEST_F(BrushDialogTest, TheChooserGivesTheShownBrushATipSoftenedOnce)
{
    TBitmapChooser* chooser = m_editor->GetChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->GetButtons().size(), 3u);
    Brush* brush = ToolBrush();
    brush->SetSoft(30);
    m_editor->LoadControls();
    Shoot("brush-editor-shape");
    m_editor->BrushShapeClick(m_editor->BrushShape);
    Pump();
    EXPECT_TRUE(chooser->GetVisible());
    // Below the shape button's bottom-left corner.
    const TPoint corner = m_editor->BrushShape->ClientToScreen(TPoint(0, m_editor->BrushShape->GetHeight()));
    RECT where{};
    GetWindowRect(chooser->GetHandle(), &where);
    EXPECT_EQ(where.left, corner.x);
    EXPECT_EQ(where.top, corner.y);
    Save(win32::ReadWindowPixels(chooser->GetHandle()), "brush-tip-chooser-small");

    TSpeedButton* second = chooser->GetButtons()[1];
    ClickOn(second, 18, 18);
    EXPECT_FALSE(chooser->GetVisible());
    // The 20-pixel tip of 128s, at its own size, softened with the brush's soft edge once.
    EXPECT_EQ(brush->GetParams().maskSize, 20);
    EXPECT_EQ(brush->GetTipMask(), std::vector<uint8_t>(400, 128));
    EXPECT_EQ(brush->GetSize(), 20);
    EXPECT_EQ(brush->GetSoft(), 30);
    const char header[Brush::kNameLength] = "x";
    Brush once(brush->GetParams(), brush->GetTipMask().data(), header);
    EXPECT_EQ(std::vector<uint8_t>(brush->GetWorkTip(), brush->GetWorkTip() + 400),
              std::vector<uint8_t>(once.GetWorkTip(), once.GetWorkTip() + 400));
    EXPECT_EQ(Text(m_editor->BrushSize), "20");
}

// ---- The chooser on its own

class BitmapChooserTest : public guitest::GuiFixture
{
  protected:
    std::string File(const std::vector<TipRecord>& records)
    {
        const std::string path = testenv::MakeScratchDir("tipfile") + "brshp.dat";
        WriteTips(path, records);
        return path;
    }
};

TEST_F(BitmapChooserTest, ThreeHundredRecordsGive256ButtonsIn64Rows)
{
    std::vector<TipRecord> records;
    for (int i = 0; i < 300; ++i)
        records.push_back({8 + i % 30, uint8_t(i)});
    TBitmapChooser chooser(nullptr, nullptr, File(records));
    ASSERT_EQ(chooser.GetPictures().size(), 256u);
    ASSERT_EQ(chooser.GetButtons().size(), 256u);
    EXPECT_EQ(chooser.ScrollBox1->GetVertScrollBar()->GetRange(), 64 * 36);
    const TSpeedButton* last = chooser.GetButtons().back();
    EXPECT_EQ(last->GetLeft(), 3 * 36);
    EXPECT_EQ(last->GetTop(), 63 * 36);
    EXPECT_EQ(last->GetWidth(), 36);
    EXPECT_TRUE(last->GetFlat());
    // Scrolled down, a button's index still comes from its place.
    chooser.Show();
    chooser.ScrollBox1->GetVertScrollBar()->SetPosition(10 * 36);
    EXPECT_EQ(chooser.GetButtons()[41]->GetTop(), 0);
    EXPECT_EQ(chooser.IndexOf(chooser.GetButtons()[41]), 41);
    EXPECT_EQ(chooser.IndexOf(chooser.GetButtons()[255]), 255);
    UpdateWindow(chooser.GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(chooser.GetHandle()), "brush-tip-chooser");
}

TEST_F(BitmapChooserTest, LargeTipsShowReducedAndLabelledSmallOnesCentred)
{
    // A 64-pixel tip: the left half opaque, the right half clear.
    BrushTipPicture big{64, std::vector<uint8_t>(64 * 64, 0)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            big.pixels[size_t(y) * 64 + x] = 255;
    // Column 31 of the right half at 100: glyph column 15 is the mean of 31 and 32.
    for (int y = 0; y < 64; ++y)
        big.pixels[size_t(y) * 64 + 33] = 100;
    std::vector<uint8_t> grey;
    EXPECT_TRUE(TBitmapChooser::GlyphPixels(big, grey));
    EXPECT_EQ(grey[5 * 32 + 3], 0);
    EXPECT_EQ(grey[5 * 32 + 20], 255);
    EXPECT_EQ(grey[5 * 32 + 16], 255 - 50);

    BrushTipPicture small{20, std::vector<uint8_t>(400, 200)};
    EXPECT_FALSE(TBitmapChooser::GlyphPixels(small, grey));
    EXPECT_EQ(grey[6 * 32 + 6], 55);
    EXPECT_EQ(grey[25 * 32 + 25], 55);
    EXPECT_EQ(grey[5 * 32 + 6], 255);
    EXPECT_EQ(grey[26 * 32 + 26], 255);

    // On the buttons: the large tip's label is red, the small one has none.
    TBitmapChooser chooser(nullptr, nullptr, File({{64}, {20, 200}}));
    ASSERT_EQ(chooser.GetButtons().size(), 2u);
    const auto reds = [](TSpeedButton* button)
    {
        TBitmap* glyph = button->GetGlyph();
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const TColor c = glyph->GetCanvas()->GetPixels(x, y);
                n += (c & 0xFF) > 150 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) < 80;
            }
        return n;
    };
    EXPECT_GT(reds(chooser.GetButtons()[0]), 10);
    EXPECT_EQ(reds(chooser.GetButtons()[1]), 0);
}

TEST_F(BitmapChooserTest, BadCutAndHugeRecordsEndTheList)
{
    const struct
    {
        const char* name;
        std::vector<TipRecord> records;
        size_t buttons;
    } cases[] = {
        {"bad magic second", {{8}, {8, 255, "TBX\n"}, {8}}, 1},
        {"negative side", {{8}, {-3}, {8}}, 1},
        {"zero side", {{0}, {8}}, 0},
        {"huge side", {{8}, {0x7fffffff, 255, "TBS\n", 4096}}, 1},
        {"side past the bound", {{1025}}, 0},
        {"largest side", {{1024, 9}}, 1},
        {"cut picture", {{8}, {16, 255, "TBS\n", 100}}, 1},
        {"nothing after the magic", {{8}, {8, 255, "TBS\n", 0}}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TBitmapChooser chooser(nullptr, nullptr, File(c.records));
        EXPECT_EQ(chooser.GetButtons().size(), c.buttons);
    }
    // Cut inside the side's own four bytes.
    const std::string path = testenv::MakeScratchDir("tipfile") + "cut.dat";
    testenv::WriteFile(path, std::string("TBS\n\x02", 5));
    EXPECT_TRUE(TBitmapChooser(nullptr, nullptr, path).GetButtons().empty());
    // No file at all.
    EXPECT_TRUE(TBitmapChooser(nullptr, nullptr, path + ".missing").GetButtons().empty());
}

} // namespace
