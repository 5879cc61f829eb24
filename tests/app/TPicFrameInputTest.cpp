// The picture window's input, driven by injected mouse and key events against a tool that records
// what reaches it: the drag threshold, the swallowed release of a double click, the middle-button
// and space-bar pan, the wheel zoom around the pointer, the keypad's status text, the spray repeat,
// the auto-scroll, the current tool's overlays, the layer and view menus and drops on the window.
#include "TPicFrame.h"

#include "BlockContext.h"
#include "Brush.h"
#include "Core.h"
#include "GDropSource.h"
#include "GDropSourceTypeHandler.h"
#include "GDropTargetTypeHandler.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GuiTestSupport.h"
#include "InstallHosts.h"
#include "MainFormFilesFixture.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "Object.h"
#include "PicFrameMenus.h"
#include "PicFrameRepeats.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Png.h"
#include "SessionSrv.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TApplication.h"
#include "TEditDlg.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TScreen.h"
#include "TStatusBar.h"
#include "TestEnv.h"
#include "TextObject.h"
#include "TextToolMode.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"
#include "ole.h"
#include "scripted.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Writes down every call the window makes of it, with the points and the shift state.
class RecordingTool : public ToolMode
{
  public:
    RecordingTool(ToolModeId id, std::vector<std::string>& log) : m_id(id), m_log(log) {}

    ToolModeId GetToolModeId() const override { return m_id; }
    ToolGroup GetToolGroup() const override { return GroupView; }
    GString GetToolName() const override { return GString(); }
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    bool HasDragThreshold() const override { return threshold; }
    bool CapturesMouse() const override { return captures; }
    bool IsDragging() const override { return active; }
    bool AllowsSpacePan() const override { return spacePan; }

    void OnMouseDown(ToolView*, const GPoint& w, const GPoint& p, unsigned char shift, int button) override
    {
        Note("down", w, p, shift, button);
    }
    void OnMouseMove(ToolView*, const GPoint& w, const GPoint& p, unsigned char shift) override
    {
        Note("move", w, p, shift, -1);
    }
    void OnMouseUp(ToolView*, const GPoint& w, const GPoint& p, unsigned char shift, int button) override
    {
        Note("up", w, p, shift, button);
    }
    void OnDblClick(ToolView*, const GPoint& w, const GPoint& p) override { Note("double", w, p, 0, -1); }
    bool OnKeyDown(ToolView*, const ToolKeyInfo& key) override
    {
        m_log.push_back(Name() + " keydown " + std::to_string(key.key) +
                        (key.firstPress ? " first" : " repeat"));
        return true;
    }
    bool OnKeyUp(ToolView*, const ToolKeyInfo& key) override
    {
        m_log.push_back(Name() + " keyup " + std::to_string(key.key));
        return false;
    }
    void OnKeyPress(ToolView*, char c) override { m_log.push_back(Name() + " char " + std::string(1, c)); }

    bool threshold = false;
    bool captures = false;
    bool active = false;
    bool spacePan = false;
    GPoint lastWindow;
    GPoint lastPicture;

  private:
    std::string Name() const { return m_id == TPicFrame::kPanTool ? "pan" : "tool"; }
    void Note(const char* what, const GPoint& w, const GPoint& p, unsigned char shift, int button)
    {
        lastWindow = w;
        lastPicture = p;
        std::string line = Name() + " " + what + " " + std::to_string(w.x) + "," + std::to_string(w.y);
        if (button >= 0)
            line += " b" + std::to_string(button);
        if (shift)
            line += " s" + std::to_string(shift);
        m_log.push_back(line);
    }
    ToolModeId m_id;
    std::vector<std::string>& m_log;
};

// An overlay that fills its window rectangle with one colour and counts its blocks.
class SolidOverlay : public OverlayObject
{
  public:
    explicit SolidOverlay(const GRect& rect) : m_rect(rect) { SetVisible(true); }
    GRect GetBounds() const override { return m_rect; }
    void Draw(const OverlayDrawContext& context) override
    {
        ++draws;
        context.target->FillRect(m_rect - context.origin, GColor(kMarker));
    }
    // Red and blue alike, whichever order the colour takes.
    static constexpr uint32_t kMarker = 0x00E050E0u;
    int draws = 0;

  private:
    GRect m_rect;
};

class SourceBlock : public GDropSourceTypeHandler
{
  public:
    SourceBlock(GClipboardFormat key, const std::string& bytes) : m_key(key)
    {
        m_block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(m_block), bytes.data(), bytes.size());
        GlobalUnlock(m_block);
    }
    ~SourceBlock() override { GlobalFree(m_block); }
    GClipboardFormat GetFormat() override { return m_key; }
    HGLOBAL GetData() override { return m_block; }

  private:
    HGLOBAL m_block;
    GClipboardFormat m_key;
};

BV::Picture* PlainPicture(int width, int height)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
    {
        uint32_t* row = pixels->GetPixelPtr(0, y);
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40;
    }
    return picture;
}

class TPicFrameInputTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        m_formSize = GPoint(900, 700);
        m_areaSize = GPoint(860, 660);
        MainFormFilesFixture::SetUp();
    }
    void BeforeMainForm() override
    {
        BuildGammaTables(false, 1.0, 1.0, 1.0);
        m_previousTools = Core::GetToolModeSrv();
        m_tool = new RecordingTool(5, m_log);
        m_pan = new RecordingTool(TPicFrame::kPanTool, m_log);
        // The pan tool answers as the push tool: it captures the mouse and allows the space pan.
        m_pan->captures = true;
        m_pan->spacePan = true;
        m_tools.AddMode(m_tool);
        m_tools.AddMode(m_pan);
        m_tools.SwitchMode(5);
        Core::SetToolModeSrv(&m_tools);
    }
    void TearDown() override
    {
        win32::SetScriptedAnswers({});
        MainFormFilesFixture::TearDown();
        Core::SetToolModeSrv(m_previousTools);
    }

    TPicFrame* Open(BV::Picture* picture)
    {
        auto* frame = new TPicFrame(picture, m_panel, &m_tools);
        m_panel->AddFrame(frame);
        frame->Show();
        m_panel->SetActiveFrame(frame);
        Pump();
        m_frame = frame;
        return frame;
    }
    // Input at a point of the frame's drawing area. Buttons: 1 left, 2 right, 3 middle.
    GPoint ScreenAt(int x, int y) { return m_frame->ClientToScreen(GPoint(x, y)); }
    void MoveTo(int x, int y)
    {
        const GPoint s = ScreenAt(x, y);
        m_display->InjectMouseMove(s.x, s.y);
        Pump();
    }
    void Button(int x, int y, int button, bool down)
    {
        const GPoint s = ScreenAt(x, y);
        m_display->InjectButton(s.x, s.y, button, down);
        Pump();
    }
    void Click(int x, int y, int button = 1)
    {
        Button(x, y, button, true);
        Button(x, y, button, false);
    }
    void Key(UINT key, bool down, bool repeat = false)
    {
        m_display->InjectKey(key, down, {}, repeat);
        Pump();
    }
    // A pause long enough that the next press is not the second of a double click.
    void Later() { m_clock.Advance(2000); }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }
    void SaveShot(const raster::Surface& shot, const std::string& name)
    {
        const std::string dir = testenv::MakeScratchDir("picwin-input-shots");
        ASSERT_TRUE(display::SavePng(shot, dir + name, display::PngAlpha::Opaque));
        if (const char* keep = std::getenv("BROVISTA_SHOTS_DIR"))
            display::SavePng(shot, std::string(keep) + "/" + name, display::PngAlpha::Opaque);
    }

    std::vector<std::string> m_log;
    RecordingTool* m_tool = nullptr;
    RecordingTool* m_pan = nullptr;
    ToolService* m_previousTools = nullptr;
    TPicFrame* m_frame = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(TPicFrameInputTest, MovesWithinFourPixelsOfThePressAreSwallowedUntilTheDragStarts)
{
    Open(PlainPicture(300, 200));
    m_tool->threshold = true;
    Button(100, 100, 1, true);
    TakeLog();
    // Left and up by 4 lie inside the rectangle, right and down by 4 outside (right and bottom
    // exclusive); once outside, every move goes on, back inside included.
    const struct
    {
        int x, y;
        bool passed;
    } moves[] = {{96, 100, false}, {100, 96, false}, {103, 103, false}, {96, 96, false},
                 {104, 100, true}, {100, 100, true}, {101, 101, true}};
    for (const auto& m : moves)
    {
        MoveTo(m.x, m.y);
        const Log log = TakeLog();
        EXPECT_EQ(log.size(), m.passed ? 1u : 0u) << m.x << "," << m.y;
    }
    Button(101, 101, 1, false);
    EXPECT_EQ(TakeLog(), (Log{"tool up 101,101 b0"}));

    // The next press starts below the threshold again; downwards by 4 is outside.
    Later();
    Button(50, 50, 1, true);
    MoveTo(50, 53);
    MoveTo(50, 54);
    Button(50, 54, 1, false);
    EXPECT_EQ(TakeLog(),
              (Log{"tool move 50,50", "tool down 50,50 b0 s8", "tool move 50,54 s8", "tool up 50,54 b0"}));

    // A tool without the threshold, or a move without a button, sees every move.
    m_tool->threshold = false;
    Later();
    Button(50, 50, 1, true);
    MoveTo(51, 50);
    Button(51, 50, 1, false);
    m_tool->threshold = true;
    MoveTo(52, 50);
    EXPECT_EQ(TakeLog(), (Log{"tool move 50,50", "tool down 50,50 b0 s8", "tool move 51,50 s8",
                              "tool up 51,50 b0", "tool move 52,50"}));
}

TEST_F(TPicFrameInputTest, ADoubleClicksSecondPressAndReleaseDoNotReachTheTool)
{
    TPicFrame* frame = Open(PlainPicture(300, 200));
    frame->SetZoom(2, GPoint(100, 80), false);
    TakeLog();
    Click(60, 40);
    Click(60, 40);
    const GPoint picture = frame->WindowToPicture(GPoint(60, 40));
    // The pointer's arrival, the first click, then the double click alone.
    EXPECT_EQ(TakeLog(),
              (Log{"tool move 60,40", "tool down 60,40 b0 s8", "tool up 60,40 b0", "tool double 60,40"}));
    EXPECT_EQ(m_tool->lastPicture, picture);
    // The flag went with that release: the next click is whole again.
    Later();
    Click(70, 40);
    EXPECT_EQ(TakeLog(), (Log{"tool move 70,40", "tool down 70,40 b0 s8", "tool up 70,40 b0"}));
}

TEST_F(TPicFrameInputTest, TheMiddleButtonLendsThePanToolWhileItIsHeld)
{
    Open(PlainPicture(300, 200));
    MoveTo(40, 40);
    TakeLog();
    Button(40, 40, 3, true);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_pan);
    MoveTo(50, 45);
    Button(50, 45, 3, false);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool);
    // The pan tool hears of the pointer at once, takes the press, the drag and the release; the
    // tool itself the pointer again once the pan is over.
    // The tool hears the pointer twice: as the pan ends and as the pan tool's capture ends.
    EXPECT_EQ(TakeLog(), (Log{"pan move 40,40 s32", "pan down 40,40 b2 s32", "pan move 50,45 s32",
                              "pan up 50,45 b2", "tool move 50,45", "tool move 50,45"}));

    // With the left button down the middle button does not pan.
    Later();
    Button(60, 60, 1, true);
    Button(60, 60, 3, true);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool);
    Button(60, 60, 3, false);
    Button(60, 60, 1, false);
    TakeLog();

    // Released with Shift held, the pan tool stays until it is cleared otherwise.
    Later();
    Button(70, 70, 3, true);
    Key(VK_SHIFT, true);
    Button(70, 70, 3, false);
    Key(VK_SHIFT, false);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_pan);
    m_frame->ClearOverrideTool();
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool);
}

TEST_F(TPicFrameInputTest, TheSpaceBarPansForToolsThatAllowIt)
{
    Open(PlainPicture(300, 200));
    MoveTo(30, 30);
    m_frame->FocusWindow();
    Pump();
    TakeLog();
    // A tool without space panning gets the key itself, with first press and repeat told apart.
    Key(VK_SPACE, true);
    Key(VK_SPACE, true, true);
    Key(VK_SPACE, false);
    const Log keys = TakeLog();
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], "tool keydown 32 first");
    EXPECT_EQ(keys[1], "tool keydown 32 repeat");
    EXPECT_EQ(keys.back(), "tool keyup 32");

    m_tool->spacePan = true;
    m_pan->spacePan = true;
    Key(VK_SPACE, true);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_pan);
    Key(VK_SPACE, true, true);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_pan);
    Key(VK_SPACE, false);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool);
    for (const std::string& line : TakeLog())
        EXPECT_EQ(line.find("key"), std::string::npos) << line << ": the pan keys stay with the window";

    // Other keys and typed characters reach the tool.
    Key('A', true);
    Key('A', false);
    m_display->InjectChar("a");
    Pump();
    const Log typed = TakeLog();
    EXPECT_NE(std::find(typed.begin(), typed.end(), "tool keydown 65 first"), typed.end());
    EXPECT_NE(std::find(typed.begin(), typed.end(), "tool char a"), typed.end());
}

TEST_F(TPicFrameInputTest, WhileATextIsTypedTheWindowKeepsItsKeysFromTheShortcuts)
{
    // The text tool, and the zoom tool that its letter Z would select.
    auto* text = new TextToolMode();
    auto* zoom = new RecordingTool(3, m_log);
    m_tools.AddMode(text);
    m_tools.AddMode(zoom);
    BV::Picture* picture = PlainPicture(300, 200);
    TPicFrame* frame = Open(picture);
    ASSERT_TRUE(picture->PushDefaultModalSession());
    ASSERT_TRUE(Core::SetToolMode(TextToolMode::kId, false));
    const auto press = [&](UINT key, std::initializer_list<UINT> held, const std::string& typed = {})
    {
        for (UINT k : held)
            m_display->InjectKey(k, true);
        m_display->InjectKey(key, true, typed);
        m_display->InjectKey(key, false);
        for (UINT k : held)
            m_display->InjectKey(k, false);
        // Through the program's message loop, where the shortcuts are.
        Application->ProcessMessages();
    };

    MoveTo(40, 40);
    Click(40, 40);
    ASSERT_TRUE(text->IsEditing());
    EXPECT_FALSE(frame->IsSelectionShown()) << "the selection outline is off while editing";
    frame->FocusWindow();
    Pump();
    // Shift+R turns the picture on the menus, R, S, E and Z choose tools: here they all type.
    press('R', {VK_SHIFT});
    for (UINT key :
         {UINT('O'), UINT('S'), UINT('E'), UINT('S'), UINT(VK_SPACE), UINT('Z'), UINT('T'), UINT('G')})
        press(key, {});
    // A Ctrl combination types nothing; AltGr (Ctrl with the right Alt key) its character.
    press('K', {VK_CONTROL});
    press('Q', {VK_LCONTROL, VK_RMENU}, "@");
    EXPECT_EQ(m_tools.GetCurrentModeId(), TextToolMode::kId) << "a letter switched the tool";
    EXPECT_EQ(picture->GetSize(), GPoint(300, 200)) << "Shift+R turned the picture";
    ASSERT_NE(text->GetEditedObject(), nullptr);
    std::string typed;
    for (const TextTag* t = text->GetEditedObject()->GetTags(); t && t->next; t = t->next)
        typed += t->GetText();
    EXPECT_EQ(typed, "Roses ztg@");
    // The main window's dispatch, as the program's loop asks it for a key of the focused window.
    TWMKey zKey{WM_KEYDOWN, 'Z', 0, 0};
    EXPECT_FALSE(m_form->IsShortCut(zKey));
    EXPECT_EQ(m_tools.GetCurrentModeId(), TextToolMode::kId);

    // Ctrl+Enter confirms: one step; then the letters are shortcuts again.
    press(VK_RETURN, {VK_CONTROL});
    EXPECT_FALSE(text->IsEditing());
    EXPECT_TRUE(frame->IsSelectionShown());
    EXPECT_EQ(picture->GetTopModalSession()->GetUndoList().size(), 1u);
    EXPECT_TRUE(m_form->IsShortCut(zKey));
    EXPECT_EQ(m_tools.GetCurrentModeId(), 3);
    // Closed without the save question.
    picture->SetModified(false);
}

TEST_F(TPicFrameInputTest, AWordBeyondAsciiTypedOnTheKeyboardBecomesItsCharactersInTheText)
{
    auto* text = new TextToolMode();
    m_tools.AddMode(text);
    BV::Picture* picture = PlainPicture(300, 200);
    TPicFrame* frame = Open(picture);
    ASSERT_TRUE(picture->PushDefaultModalSession());
    ASSERT_TRUE(Core::SetToolMode(TextToolMode::kId, false));
    const auto press = [&](UINT key, std::initializer_list<UINT> held, const std::string& typed = {})
    {
        for (UINT k : held)
            m_display->InjectKey(k, true);
        m_display->InjectKey(key, true, typed);
        m_display->InjectKey(key, false);
        for (UINT k : held)
            m_display->InjectKey(k, false);
        Application->ProcessMessages();
    };
    const auto typed = [&]
    {
        std::string s;
        for (const TextTag* t = text->GetEditedObject()->GetTags(); t && t->next; t = t->next)
            s += t->GetText();
        return s;
    };
    const auto characters = [&]
    {
        int n = 0;
        for (const TextTag* t = text->GetEditedObject()->GetTags(); t && t->next; t = t->next)
            ++n;
        return n;
    };

    MoveTo(40, 40);
    Click(40, 40);
    ASSERT_TRUE(text->IsEditing());
    frame->FocusWindow();
    Pump();
    // A German keyboard: "ü" and "ß" have keys of their own, "€" is AltGr+E.
    press('G', {VK_SHIFT}, "G");
    press('R', {}, "r");
    press(VK_OEM_1, {}, "\xC3\xBC");
    press(VK_OEM_4, {}, "\xC3\x9F");
    press('E', {}, "e");
    press(VK_SPACE, {}, " ");
    press('E', {VK_LCONTROL, VK_RMENU}, "\xE2\x82\xAC");
    EXPECT_EQ(typed(), "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC");
    EXPECT_EQ(characters(), 7);
    // Text an input method commits, without a key of its own.
    m_display->InjectChar("\xC3\xA9");
    Pump();
    EXPECT_EQ(characters(), 8);
    // Backspace takes a whole character each time: "é", then "€".
    press(VK_BACK, {});
    press(VK_BACK, {});
    EXPECT_EQ(typed(), "Gr\xC3\xBC\xC3\x9F"
                       "e ");
    // Three characters from the start the caret stands after "ü", before "ß".
    press(VK_HOME, {});
    for (int i = 0; i < 3; ++i)
        press(VK_RIGHT, {});
    EXPECT_EQ(text->GetEditedObject()->GetCursor()->code, char32_t(0xDF));

    press(VK_RETURN, {VK_CONTROL});
    EXPECT_FALSE(text->IsEditing());
    EXPECT_EQ(picture->GetTopModalSession()->GetUndoList().size(), 1u);
    auto* layer = dynamic_cast<BV::TextObject*>(picture->GetLayer(1));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetTags()->next->next->GetText(), "\xC3\xBC");
    picture->SetModified(false);
}

TEST_F(TPicFrameInputTest, TheWheelZoomsByAStepKeepingThePointedPicturePoint)
{
    TPicFrame* frame = Open(PlainPicture(3000, 2000));
    frame->SetZoom(1, GPoint(1500, 1000), false);
    const GPoint pointer(130, 95);
    const GPoint screen = ScreenAt(pointer.x, pointer.y);
    MoveTo(pointer.x, pointer.y);
    double expected = 1;
    const int deltas[] = {120, 120, -120, 120, -120, -120, -120};
    GPoint under = frame->WindowToPicture(pointer);
    for (int delta : deltas)
    {
        under = frame->WindowToPicture(pointer);
        m_display->InjectWheel(screen.x, screen.y, delta);
        Pump();
        expected = delta > 0 ? expected * 1.3 : expected * 0.76923076923076923;
        EXPECT_DOUBLE_EQ(frame->GetZoom(), expected) << delta;
        const GPoint now = frame->WindowToPicture(pointer);
        EXPECT_LE(std::abs(now.x - under.x), 1) << frame->GetZoom();
        EXPECT_LE(std::abs(now.y - under.y), 1) << frame->GetZoom();
    }
    // At the limits the zoom stays.
    frame->SetZoom(20, false);
    m_display->InjectWheel(screen.x, screen.y, 120);
    Pump();
    EXPECT_EQ(frame->GetZoom(), 20);
    frame->SetZoom(0.1, false);
    m_display->InjectWheel(screen.x, screen.y, -120);
    Pump();
    EXPECT_EQ(frame->GetZoom(), 0.1);
}

TEST_F(TPicFrameInputTest, KeypadPlusAndMinusShowThePointersPicturePointInTheStatusBar)
{
    TPicFrame* frame = Open(PlainPicture(600, 400));
    frame->SetZoom(2, GPoint(300, 200), false);
    ASSERT_NE(m_form->StatusBar, nullptr);
    // As the layout puts it in place at start.
    m_form->BottomColumn->Add(m_form->StatusBar);
    m_form->StatusBar->CreateBars();
    ASSERT_NE(m_form->StatusBar->GetStatusBar(), nullptr);
    const struct
    {
        WORD key;
        GPoint pointer;
        bool inside;
    } cases[] = {{107, {40, 30}, true}, {109, {90, 70}, true}, {107, {-5, 30}, false}, {65, {40, 30}, false}};
    for (const auto& c : cases)
    {
        // The move shows the pointed point itself; the key is judged on a text set after it.
        MoveTo(c.pointer.x, c.pointer.y);
        m_form->StatusBar->SetCaption(GString("before"));
        TWMKey key;
        key.CharCode = c.key;
        bool handled = false;
        frame->FormShortCut(key, handled);
        EXPECT_FALSE(handled) << "the main window's zoom shortcut still runs";
        const GPoint p = frame->WindowToPicture(c.pointer);
        const std::string expected = c.inside ? std::to_string(p.x) + "," + std::to_string(p.y) : "before";
        EXPECT_EQ(std::string(m_form->StatusBar->GetStatusBar()->GetSimpleText().c_str()), expected) << c.key;
    }
    // Typed on the focused window, the key comes the same way through the program's message loop.
    m_form->StatusBar->SetCaption(GString("before"));
    MoveTo(60, 50);
    frame->FocusWindow();
    Pump();
    m_display->InjectKey(VK_ADD, true);
    m_display->InjectKey(VK_ADD, false);
    Application->ProcessMessages();
    const GPoint p = frame->WindowToPicture(GPoint(60, 50));
    EXPECT_EQ(std::string(m_form->StatusBar->GetStatusBar()->GetSimpleText().c_str()),
              std::to_string(p.x) + "," + std::to_string(p.y));
}

TEST_F(TPicFrameInputTest, MovingOverThePictureShowsThePointedPicturePointInTheStatusBar)
{
    TPicFrame* frame = Open(PlainPicture(600, 400));
    m_form->BottomColumn->Add(m_form->StatusBar);
    m_form->StatusBar->CreateBars();
    ASSERT_NE(m_form->StatusBar->GetStatusBar(), nullptr);
    const auto text = [&] { return std::string(m_form->StatusBar->GetStatusBar()->GetSimpleText().c_str()); };
    // Zoomed in, every point of the drawing area lies on the picture.
    frame->SetZoom(2, GPoint(300, 200), false);
    for (const GPoint pointer : {GPoint(40, 30), GPoint(90, 70)})
    {
        m_form->StatusBar->SetCaption(GString("before"));
        MoveTo(pointer.x, pointer.y);
        const GPoint p = frame->WindowToPicture(pointer);
        EXPECT_EQ(text(), "  (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
    // Zoomed far out, the corner of the drawing area is beside the picture: no point to show.
    frame->SetZoom(0.1, GPoint(300, 200), false);
    Pump();
    const GPoint corner(3, 3);
    const GPoint beside = frame->WindowToPicture(corner);
    ASSERT_TRUE(beside.x < 0 || beside.y < 0) << beside.x << "," << beside.y;
    m_form->StatusBar->SetCaption(GString("before"));
    MoveTo(corner.x, corner.y);
    EXPECT_EQ(text(), "before");
}

// The program's hooks: a tool's status text goes to the status bar unchanged, a tool switched to
// is activated in the active window, and a replaced brush has the active window drawn anew.
TEST_F(TPicFrameInputTest, TheMainWindowShowsToolTextsAndActivatesTheSwitchedToolInTheActiveWindow)
{
    struct Counting : RecordingTool
    {
        using RecordingTool::RecordingTool;
        void Activate(ToolView* view) override { activated.push_back(view); }
        std::vector<ToolView*> activated;
    };
    auto* other = new Counting(9, m_log);
    m_tools.AddMode(other);
    InstallHosts();
    TPicFrame* frame = Open(PlainPicture(300, 200));
    m_form->BottomColumn->Add(m_form->StatusBar);
    m_form->StatusBar->CreateBars();
    ASSERT_NE(m_form->StatusBar->GetStatusBar(), nullptr);

    ToolMode::SetStatusText(GString("  (12,7)  extra"));
    EXPECT_STREQ(m_form->StatusBar->GetStatusBar()->GetSimpleText().c_str(), "  (12,7)  extra");

    ASSERT_EQ(m_form->GetActiveFrame(), frame);
    ASSERT_TRUE(Core::SetToolMode(9, false));
    EXPECT_EQ(other->activated, std::vector<ToolView*>{frame});

    // The brush outline is an overlay of the tool: drawn anew with the window.
    SolidOverlay outline(GRect(10, 10, 20, 20));
    other->GetOverlays().push_back(&outline);
    Pump();
    outline.draws = 0;
    auto* brush = new Brush;
    Core::SetToolBrush(brush);
    EXPECT_EQ(other->GetToolBrush(), brush);
    EXPECT_GT(outline.draws, 0) << "the window is drawn anew with the tool's overlays";
    other->GetOverlays().clear();
    RemoveHosts();
}

TEST_F(TPicFrameInputTest, AHeldSprayBrushRepeatsAtItsIntervalWithoutMoving)
{
    Open(PlainPicture(300, 200));
    // The tool owns its brush.
    auto* brush = new Brush;
    m_tool->SetBrush(brush);
    Later();
    Button(40, 40, 1, true);
    const struct
    {
        int spray;
        int wait;
        bool repeats;
    } cases[] = {{10, 99, false},  {10, 100, true}, {1, 9999, false},
                 {1, 10000, true}, {100, 1, true},  {0, 50000, false}};
    for (const auto& c : cases)
    {
        brush->SetSpray(c.spray);
        // A real move sets the time the interval counts from.
        MoveTo(41, 40);
        TakeLog();
        m_clock.Advance(c.wait);
        m_frame->Repeats().SprayRepeatTick();
        const Log log = TakeLog();
        EXPECT_EQ(log.size(), c.repeats ? 1u : 0u) << "spray " << c.spray << " after " << c.wait;
        if (c.repeats && !log.empty())
        {
            EXPECT_EQ(log[0], "tool move 41,40 s8");
        }
    }
    Button(41, 40, 1, false);
    // Without a button held nothing repeats.
    brush->SetSpray(100);
    TakeLog();
    m_clock.Advance(1000);
    m_frame->Repeats().SprayRepeatTick();
    EXPECT_TRUE(TakeLog().empty());
    m_frame->SetSprayRepeat(true);
    EXPECT_TRUE(m_frame->Repeats().IsSprayRepeating());
    m_frame->SetSprayRepeat(false);
    EXPECT_FALSE(m_frame->Repeats().IsSprayRepeating());
    // The repeat reads the current tool's brush, not one it had before.
    m_tool->SetBrush(nullptr);
    m_clock.Advance(1000);
    Button(41, 40, 1, true);
    TakeLog();
    m_clock.Advance(1000);
    m_frame->Repeats().SprayRepeatTick();
    EXPECT_TRUE(TakeLog().empty());
    Button(41, 40, 1, false);
}

TEST_F(TPicFrameInputTest, ADragInTheBorderBandScrollsByThePointersDepth)
{
    TPicFrame* frame = Open(PlainPicture(3000, 2000));
    frame->SetZoom(1, GPoint(1500, 1000), false);
    m_tool->active = true;
    const GRect client = frame->GetSkinClientRect();
    // In the middle nothing scrolls.
    Later();
    Button(200, 150, 1, true);
    MoveTo(200, 150);
    EXPECT_FALSE(frame->Repeats().IsAutoScrolling());
    // 10 pixels deep into the right band, 5 into the bottom one.
    MoveTo(client.right - 30 + 10, client.bottom - 30 + 5);
    EXPECT_TRUE(frame->Repeats().IsAutoScrolling());
    const GPoint before = frame->GetScrollPositions();
    frame->Repeats().AutoScrollTick();
    const GPoint after = frame->GetScrollPositions();
    EXPECT_EQ(after.x - before.x, 10);
    EXPECT_EQ(after.y - before.y, 5);
    // Back in the middle the timer stops; the release stops it too.
    MoveTo(200, 150);
    EXPECT_FALSE(frame->Repeats().IsAutoScrolling());
    MoveTo(client.left + 3, 150);
    EXPECT_TRUE(frame->Repeats().IsAutoScrolling());
    const GPoint left = frame->GetScrollPositions();
    frame->Repeats().AutoScrollTick();
    EXPECT_EQ(frame->GetScrollPositions().x - left.x, -27);
    Button(client.left + 3, 150, 1, false);
    EXPECT_FALSE(frame->Repeats().IsAutoScrolling());
    // With the tool's operation over, a tick stops the timer.
    Later();
    Button(200, 150, 1, true);
    MoveTo(client.right - 5, 150);
    ASSERT_TRUE(frame->Repeats().IsAutoScrolling());
    m_tool->active = false;
    const GPoint still = frame->GetScrollPositions();
    frame->Repeats().AutoScrollTick();
    EXPECT_FALSE(frame->Repeats().IsAutoScrolling());
    EXPECT_EQ(frame->GetScrollPositions(), still);
    Button(client.right - 5, 150, 1, false);
}

TEST_F(TPicFrameInputTest, EachBorderBandScrollsByThePointersDepthIntoIt)
{
    TPicFrame* frame = Open(PlainPicture(3000, 2000));
    frame->SetZoom(1, GPoint(1500, 1000), false);
    m_tool->active = true;
    const GRect c = frame->GetSkinClientRect();
    const int midX = (c.left + c.right) / 2;
    const int midY = (c.top + c.bottom) / 2;
    const struct
    {
        int x, y;
        int dx, dy;
    } cases[] = {
        {c.right - 20, midY, 10, 0},       {c.left + 3, midY, -27, 0},
        {midX, c.top + 1, 0, -29},         {midX, c.bottom - 1, 0, 29},
        {c.left + 29, c.top + 29, -1, -1}, {c.right - 1, c.bottom - 25, 29, 5},
        {c.left, c.bottom - 30, -30, 0},   {c.right - 30, midY, 0, 0}, // on the inner edge: no depth
    };
    for (const auto& t : cases)
    {
        Later();
        Button(midX, midY, 1, true);
        MoveTo(t.x, t.y);
        EXPECT_TRUE(frame->Repeats().IsAutoScrolling()) << t.x << "," << t.y;
        const GPoint before = frame->GetScrollPositions();
        frame->Repeats().AutoScrollTick();
        const GPoint after = frame->GetScrollPositions();
        EXPECT_EQ(after.x - before.x, t.dx) << t.x << "," << t.y;
        EXPECT_EQ(after.y - before.y, t.dy) << t.x << "," << t.y;
        Button(t.x, t.y, 1, false);
        EXPECT_FALSE(frame->Repeats().IsAutoScrolling());
    }
}

TEST_F(TPicFrameInputTest, TheMouseIsCapturedForCapturingToolsAndAReleaseWithAButtonHeldIsIgnored)
{
    Open(PlainPicture(300, 200));
    m_tool->captures = true;
    Later();
    Button(50, 50, 1, true);
    EXPECT_TRUE(m_frame->HasMouseCapture());
    // The right button pressed and released while the left one is held: its release is not the end.
    Button(50, 50, 2, true);
    Button(50, 50, 2, false);
    EXPECT_TRUE(m_frame->HasMouseCapture());
    Button(50, 50, 1, false);
    EXPECT_FALSE(m_frame->HasMouseCapture());
    Log ups;
    for (const std::string& line : TakeLog())
        if (line.find(" up ") != std::string::npos)
            ups.push_back(line);
    EXPECT_EQ(ups, (Log{"tool up 50,50 b0"}));

    // A tool that does not capture (the lasso) leaves the mouse free.
    m_tool->captures = false;
    Later();
    Button(60, 60, 1, true);
    EXPECT_FALSE(m_frame->HasMouseCapture());
    Button(60, 60, 1, false);
}

TEST_F(TPicFrameInputTest, TheSpaceBarDoesNotPanWithTheLeftOrRightButtonHeldNorEndAMiddlePan)
{
    Open(PlainPicture(300, 200));
    MoveTo(30, 30);
    m_frame->FocusWindow();
    Pump();
    m_tool->spacePan = true;
    m_pan->spacePan = true;
    for (int button : {1, 2})
    {
        Later();
        Button(30, 30, button, true);
        Key(VK_SPACE, true);
        EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool) << "button " << button;
        Key(VK_SPACE, false);
        Button(30, 30, button, false);
    }
    // A space key-up while the middle button is held keeps the pan; the middle release ends it.
    Later();
    Button(30, 30, 3, true);
    ASSERT_EQ(m_tools.GetCurrentMode(true), m_pan);
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_pan);
    Button(30, 30, 3, false);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool);
    // Released with Shift, the middle pan lasts until the space bar goes up.
    Later();
    Button(40, 40, 3, true);
    Key(VK_SHIFT, true);
    Button(40, 40, 3, false);
    Key(VK_SHIFT, false);
    ASSERT_EQ(m_tools.GetCurrentMode(true), m_pan);
    Key(VK_SPACE, true);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_pan);
    Key(VK_SPACE, false);
    EXPECT_EQ(m_tools.GetCurrentMode(true), m_tool);
}

TEST_F(TPicFrameInputTest, TheCurrentToolsOverlaysAreDrawnInTheActiveWindowOnly)
{
    const auto shownAt = [this](TPicFrame* frame, const GPoint& p)
    {
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(frame->GetHandle());
        const GRect margins = frame->GetFrameMargins();
        return PixelAt(shot, margins.left + p.x, margins.top + p.y) & 0xFFFFFFu;
    };
    TPicFrame* first = Open(PlainPicture(200, 150));
    SolidOverlay mark(GRect(10, 10, 40, 40));
    m_tool->GetOverlays().push_back(&mark);
    first->InvalidateAll();
    first->DrawOverlays();
    EXPECT_GT(mark.draws, 0) << "the active window draws the tool's overlay";
    EXPECT_EQ(shownAt(first, GPoint(20, 20)), SolidOverlay::kMarker);
    EXPECT_NE(shownAt(first, GPoint(60, 20)), SolidOverlay::kMarker);
    SaveShot(win32::ReadWindowPixels(first->GetHandle()), "tool-overlay.png");

    TPicFrame* second = Open(PlainPicture(200, 150));
    // Beside the first, which stays uncovered where it is looked at.
    second->SetBounds(360, 0, 500, 400);
    Pump();
    ASSERT_EQ(m_panel->GetActiveFrame(), second);
    mark.draws = 0;
    first->InvalidateAll();
    first->DrawOverlays();
    EXPECT_EQ(mark.draws, 0) << "an inactive window leaves the tool's overlay out";
    EXPECT_NE(shownAt(first, GPoint(20, 20)), SolidOverlay::kMarker);
    second->InvalidateAll();
    second->DrawOverlays();
    EXPECT_GT(mark.draws, 0);
    EXPECT_EQ(shownAt(second, GPoint(20, 20)), SolidOverlay::kMarker);
    m_tool->GetOverlays().clear();
}

TEST_F(TPicFrameInputTest, TheLayerMenuListsTheLayersUnderThePointTopmostFirst)
{
    BV::Picture* picture = PlainPicture(300, 200);
    auto* low = new BV::Object(GPoint(20, 20), GPoint(100, 80), picture);
    low->SetName("Low");
    auto* high = new BV::Object(GPoint(60, 40), GPoint(100, 80), picture);
    high->SetName("High");
    ASSERT_TRUE(picture->InsertLayer(low, -1));
    ASSERT_TRUE(picture->InsertLayer(high, -1));
    picture->GetLayer(0)->SetName("Background");
    TPicFrame* frame = Open(picture);
    frame->SetZoom(1, GPoint(150, 100), false);

    std::vector<std::string> shown;
    std::string choose;
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            EXPECT_EQ(kind, win32::ModalKind::Menu);
            shown.clear();
            INT_PTR chosen = 0;
            TMenuItem* root = frame->Menus().GetObjectMenu()->GetItems();
            for (int i = 0; i < root->GetCount(); ++i)
            {
                shown.push_back(root->GetItem(i)->GetCaption().c_str());
                if (shown.back() == choose)
                    chosen = root->GetItem(i)->GetCommand();
            }
            if (shown.front() == "High")
                SaveShot(win32::ReadWindowPixels(window), "layer-menu.png");
            return chosen;
        });
    const std::vector<std::string> rest = {
        "Object from mask", "-",         "Cut",     "Copy",   "Paste", "-",
        "Rename",           "Duplicate", "Arrange", "Delete", "Merge", "Merge all"};
    const auto with = [&](std::vector<std::string> layers)
    {
        layers.push_back("-");
        layers.insert(layers.end(), rest.begin(), rest.end());
        return layers;
    };
    // Over both objects and the background, in window coordinates; the lower object is chosen.
    choose = "Low";
    frame->ShowLayerMenu(frame->PictureToWindow(GPoint(80, 60)), false);
    EXPECT_EQ(shown, with({"High", "Low", "Background"}));
    EXPECT_EQ(picture->GetCurrentLayer(), low);

    // In screen coordinates over one object: the items of the last call are gone.
    choose = "Background";
    frame->ShowLayerMenu(frame->ClientToScreen(frame->PictureToWindow(GPoint(30, 30))), true);
    EXPECT_EQ(shown, with({"Low", "Background"}));
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);

    // Outside the picture: the object menu alone, without separator.
    choose.clear();
    frame->ShowLayerMenu(GPoint(450, 10), false);
    EXPECT_EQ(shown, rest);
}

TEST_F(TPicFrameInputTest, TheViewMenuRunsTheMainWindowsZoomCommands)
{
    TPicFrame* frame = Open(PlainPicture(300, 200));
    std::vector<std::string> shown;
    RECT at{};
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            TMenuItem* root = frame->Menus().GetViewMenu()->GetItems();
            for (int i = 0; i < root->GetCount(); ++i)
                shown.push_back(root->GetItem(i)->GetCaption().c_str());
            GetWindowRect(window, &at);
            SaveShot(win32::ReadWindowPixels(window), "view-menu.png");
            return 0;
        });
    frame->ShowViewMenu(GPoint(40, 30));
    EXPECT_EQ(shown, (std::vector<std::string>{"Entire image", "Actual pixels", "Zoom in", "Zoom out"}));
    const GPoint screen = frame->ClientToScreen(GPoint(40, 30));
    EXPECT_EQ(at.left, screen.x);
    EXPECT_EQ(at.top, screen.y);
    EXPECT_EQ(std::string(frame->Menus().GetViewMenu()->GetItems()->GetItem(2)->GetHint().c_str()),
              "Zoom in|Zoom in view of current image");
}

TEST_F(TPicFrameInputTest, TheObjectMenuFollowsTheSessionsCommandStates)
{
    TPicFrame* frame = Open(PlainPicture(300, 200));
    std::vector<std::pair<std::string, bool>> seen;
    win32::SetScriptedAnswers(
        [&](HWND, win32::ModalKind) -> std::optional<INT_PTR>
        {
            TMenuItem* root = frame->Menus().GetObjectMenu()->GetItems();
            seen.clear();
            for (int i = 0; i < root->GetCount(); ++i)
                seen.emplace_back(root->GetItem(i)->GetCaption().c_str(), root->GetItem(i)->GetEnabled());
            return 0;
        });
    // A session that blocks Cut (63) and Arrange (80); the layer items have no command.
    struct Blocking : BV::Session
    {
        unsigned char GetType() const override { return 0; }
        bool Start() override { return true; }
        void End() override {}
        bool EnablesCommand(BV::CommandID) const override { return true; }
        bool DisablesCommand(BV::CommandID command) const override { return command == 63 || command == 80; }
    } blocking;
    BV::SessionSrv sessions;
    sessions.AddSession(&blocking);
    BV::SessionSrv* previous = Core::GetSessionSrv();
    Core::SetSessionSrv(&sessions);
    frame->ShowLayerMenu(frame->PictureToWindow(GPoint(10, 10)), false);
    Core::SetSessionSrv(previous);
    sessions.RemoveSession(&blocking);
    ASSERT_EQ(seen.size(), 14u);
    for (const auto& item : seen)
        EXPECT_EQ(item.second, item.first != "Cut" && item.first != "Arrange") << item.first;
}

} // namespace

namespace
{

// Runs the script once the rename dialog runs modally: the dialog is the active form then.
class TPicFrameRenameTest : public TPicFrameInputTest
{
  protected:
    void RenameWith(std::function<void(TEditDlg&)> script)
    {
        TWndMethod previous = m_host->GetWindowProc();
        m_host->SetWindowProc(
            [previous, script](TMessage& m)
            {
                if (m.Msg != kScript)
                {
                    previous(m);
                    return;
                }
                auto* dialog = Screen ? dynamic_cast<TEditDlg*>(Screen->GetActiveForm()) : nullptr;
                ASSERT_NE(dialog, nullptr) << "no rename dialog runs";
                script(*dialog);
            });
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        m_frame->RenameCurrentLayer();
        m_host->SetWindowProc(previous);
    }
};

TEST_F(TPicFrameRenameTest, RenamingTheCurrentLayerTakesTheTextOnlyOnOk)
{
    BV::Picture* picture = PlainPicture(200, 150);
    auto* object = new BV::Object(GPoint(10, 10), GPoint(50, 40), picture);
    object->SetName("Balloon");
    ASSERT_TRUE(picture->InsertLayer(object, -1));
    ASSERT_TRUE(picture->SetCurrentLayer(1));
    Open(picture);
    const struct
    {
        const char* typed;
        int result;
        const char* kept;
    } cases[] = {{"Sky", 2, "Balloon"}, {"Sky", 1, "Sky"}, {"", 1, ""}};
    for (const auto& c : cases)
    {
        const std::string before = object->GetName().GetData();
        std::string caption, shown;
        RenameWith(
            [&](TEditDlg& dialog)
            {
                caption = dialog.GetCaption().GetData();
                shown = dialog.GetText().GetData();
                dialog.SetText(GString(c.typed));
                dialog.SetModalResult(c.result);
            });
        EXPECT_EQ(caption, "Rename object");
        EXPECT_EQ(shown, before);
        EXPECT_EQ(std::string(object->GetName().GetData()), c.kept) << c.typed << " " << c.result;
    }
}

} // namespace

namespace
{

TEST_F(TPicFrameInputTest, TheWindowTakesDropsOfLayersThenBitmapsUntilItCloses)
{
    // As the program's start does.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    TPicFrame* frame = Open(PlainPicture(200, 150));
    const HWND window = frame->GetHandle();
    EXPECT_EQ(win32::ole::RegisteredTarget(window), nullptr) << "registered only when asked";
    frame->RegisterDropTargets();
    EXPECT_NE(win32::ole::RegisteredTarget(window), nullptr);
    // The layer format is offered first, so it wins over a bitmap of the same drop.
    PicFrameDropBVLayer1Handler layer(frame);
    PicFrameDropDIBHandler bitmap(frame);
    EXPECT_EQ(layer.GetFormat(), 1);
    EXPECT_EQ(bitmap.GetFormat(), -3);
    EXPECT_EQ(GetClipboardFormatId(1), RegisterClipboardFormatA("Brovista Layer 1.0"));
    // A drop without a point is refused before anything is read.
    EXPECT_FALSE(bitmap.Drop(nullptr, 0, nullptr));
    frame->CloseWindow();
    Pump();
    EXPECT_EQ(win32::ole::RegisteredTarget(window), nullptr) << "closing revokes it";
    OleUninitialize();
}

} // namespace

namespace
{

// Keeps what reaches it after the window's own handlers.
class LaterHandler : public GDropTargetTypeHandler
{
  public:
    explicit LaterHandler(GClipboardFormat key) : m_key(key) {}
    GClipboardFormat GetFormat() override { return m_key; }
    bool Drop(void* data, size_t length, const POINTL* point) override
    {
        drops.emplace_back(static_cast<const char*>(data), length);
        at = GPoint(point->x, point->y);
        return true;
    }
    std::vector<std::string> drops;
    GPoint at;

  private:
    GClipboardFormat m_key;
};

TEST_F(TPicFrameInputTest, ADragOntoTheWindowGivesLayersAndBitmapsToItsOwnHandlers)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(RegisterClipboardFormatName(1, "Brovista Layer 1.0"));
    TPicFrame* frame = Open(PlainPicture(200, 150));
    frame->RegisterDropTargets();
    // Handlers added after the window's own see only what those leave.
    LaterHandler text(kClipboardText), bitmap(kClipboardDib), layer(1);
    ASSERT_TRUE(frame->AddDropTargetHandler(&text));
    ASSERT_TRUE(frame->AddDropTargetHandler(&bitmap));
    ASSERT_TRUE(frame->AddDropTargetHandler(&layer));
    const struct
    {
        std::vector<GClipboardFormat> offered;
        bool reachesText;
    } cases[] = {{{kClipboardText}, true},
                 {{kClipboardDib, kClipboardText}, false},
                 {{1, kClipboardText}, false},
                 {{kClipboardText, 1, kClipboardDib}, false}};
    for (const auto& c : cases)
    {
        std::vector<std::unique_ptr<SourceBlock>> blocks;
        GDropSource source;
        for (GClipboardFormat key : c.offered)
        {
            blocks.push_back(std::make_unique<SourceBlock>(key, "DATA" + std::to_string(key)));
            ASSERT_TRUE(source.AddHandler(blocks.back().get()));
        }
        text.drops.clear();
        // Pressed, moved onto the window and let go there; the drag loop reads that input.
        Later();
        const GPoint from = ScreenAt(20, 20), to = ScreenAt(120, 90);
        m_display->InjectButton(from.x, from.y, 1, true);
        Pump();
        m_display->InjectMouseMove(to.x, to.y);
        m_display->InjectButton(to.x, to.y, 1, false);
        DWORD effect = 99;
        EXPECT_EQ(source.DoDragDrop(effect), 0);
        Pump();
        EXPECT_EQ(text.drops.size(), c.reachesText ? 1u : 0u) << c.offered.size();
        if (c.reachesText)
        {
            EXPECT_EQ(text.drops[0], "DATA-1");
            EXPECT_EQ(text.at, to);
        }
        EXPECT_TRUE(bitmap.drops.empty());
        EXPECT_TRUE(layer.drops.empty());
    }
    frame->CloseWindow();
    Pump();
    OleUninitialize();
}

} // namespace
