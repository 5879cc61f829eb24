// The main window's answers to its pictures and picture windows on the headless display: what an
// action repaints and which layer it makes current, the caption's modified mark, activation and
// the command states, the save question when a window closes, the modes that block opening more
// pictures, and layers dropped onto pictures.
#include "PictureReactions.h"
#include "CommandStates.h"
#include "FileCommands.h"
#include "TMainForm.h"

#include "Clipboard.h"
#include "Core.h"
#include "CoreHost.h"
#include "CorePictureHost.h"
#include "DVDLayoutAlphaPicture.h"
#include "DVDLayoutBackgroundPicture.h"
#include "DefaultSession.h"
#include "GcButton.h"
#include "GcMessageDlg.h"
#include "GcPictureFramePanel.h"
#include "GcTextBlock.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Object.h"
#include "Picture.h"
#include "PictureAction.h"
#include "PictureCommands.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Png.h"
#include "SessionSrv.h"
#include "SessionTestSupport.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TPicFrame.h"
#include "TScreen.h"
#include "ToolMode.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "UndoTestSupport.h"
#include "VantorPicture.h"
#include "msgbox.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlack = 0x000000;

BV::Picture* PlainPicture(const GPoint& size, uint32_t colour, const char* name)
{
    auto* picture = new BV::Picture(size);
    picture->GetLayer(0)->GetPixels()->Fill(0xFF000000u | colour);
    picture->SetFileName(name);
    return picture;
}

// An action that fills a rectangle of a layer with a colour and reports the targets and layer
// changes it is given, as the actions of the program report theirs.
class ReportingAction : public PictureAction
{
  public:
    ReportingAction(BV::Picture* picture, int layer, const GRect& rect, uint32_t colour)
        : PictureAction(picture), m_layer(layer), m_rect(rect), m_colour(colour)
    {
    }
    GString GetName() const override { return "Fill"; }
    bool Prepare() override { return true; }
    bool Toggle() override
    {
        m_done = !m_done;
        return Apply(!m_done);
    }
    bool Apply(bool) override
    {
        BV::Layer* layer = m_picture->GetLayer(m_layer);
        if (!layer)
            return true;
        PixMapARGB32* pixels = layer->GetPixels();
        // The colour and back: the window must show whichever is there now.
        const uint32_t colour = 0xFF000000u | (m_done ? m_colour : m_old);
        for (int y = m_rect.top; y < m_rect.bottom; ++y)
            for (int x = m_rect.left; x < m_rect.right; ++x)
            {
                if (m_done && x == m_rect.left && y == m_rect.top)
                    m_old = *pixels->GetPixelPtr(x, y) & 0xFFFFFF;
                *pixels->GetPixelPtr(x, y) = colour;
            }
        return true;
    }
    OperationTargetRects GetTargetRects() const override { return targets; }
    LayersChanges GetLayersChanges() const override { return layers; }
    bool ChangesPictureSize() const override { return sizeChanged; }
    bool ChangesPaintMask() const override { return false; }

    OperationTargetRects targets;
    LayersChanges layers;
    bool sizeChanged = false;

  private:
    int m_layer;
    GRect m_rect;
    uint32_t m_colour;
    // The rectangle's colour before (it is of one colour in these tests).
    uint32_t m_old = 0;
};

// The picture area tells the main window of every activation, as the main window's own area does.
class ActivationToForm : public GcPictureFramePanel::CbPicFrame
{
  public:
    explicit ActivationToForm(TMainForm* form) : m_form(form) {}
    void Invoke(SkinForm* frame) override
    {
        m_form->Reactions().OnFrameActivated(dynamic_cast<TPicFrame*>(frame));
    }
    bool IsEqual(const GcPictureFramePanel::CbPicFrame& other) const override
    {
        auto* o = dynamic_cast<const ActivationToForm*>(&other);
        return o && o->m_form == m_form;
    }

  private:
    TMainForm* m_form;
};

class PictureReactionsTest : public apptest::MainFormFilesFixture
{
  protected:
    void BeforeMainForm() override
    {
        // The skins' images are read with libjpeg, and no picture can be written: without a loader
        // service the window's save fails as into a folder that does not exist.
        m_skinLoader = std::make_unique<JpegSkinLoader>();
        m_formServices.loader = nullptr;
        m_savedCoreHost = g_coreHost;
        // The pictures' modal sessions join the session service; the Core's active picture is the
        // main window's.
        InstallCorePictureHost();
        g_coreHost.activePicture = [] { return MainForm ? MainForm->GetActivePicture() : nullptr; };
        g_skinColors.Read(GetSkinsFolder());
        Core::SetSessionSrv(&m_sessions);
        m_default = new BV::DefaultSession();
        ASSERT_TRUE(m_sessions.StartSession(m_default));
    }
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_panel->SetActivationListener(new ActivationToForm(m_form.get()));
        // The command states are read from the sessions from here on.
        m_form->LayoutReady = true;
        Pump();
    }
    void TearDown() override
    {
        // Let go without the save question.
        if (m_panel)
            for (SkinForm* form : m_panel->GetFrames())
                dynamic_cast<TPicFrame*>(form)->GetPicture()->SetModified(false);
        // The fixture's image source is the toolkit's again while the windows close.
        m_skinLoader.reset();
        MainFormFilesFixture::TearDown();
        Core::SetSessionSrv(nullptr);
        g_coreHost = m_savedCoreHost;
    }

    TPicFrame* Open(BV::Picture* picture)
    {
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        Pump();
        return frame;
    }

    // The window's client pixels as they are on the screen, without painting first, counted from the
    // picture's top-left corner (a small picture lies in the middle of a window of the least size).
    uint32_t ScreenPixel(TPicFrame* frame, int x, int y)
    {
        const raster::OwnedSurface shot = win32::ReadWindowPixels(frame->GetHandle());
        const GRect margins = frame->GetFrameMargins();
        const GPoint origin = frame->PictureToWindow(GPoint(0, 0));
        return PixelAt(shot, margins.left + origin.x + x, margins.top + origin.y + y);
    }
    // Paints over the window's client area without telling the window: only what the window
    // draws again afterwards comes back.
    void Smear(TPicFrame* frame)
    {
        HDC dc = GetDC(frame->GetHandle());
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        RECT all{-1000, -1000, 3000, 3000};
        FillRect(dc, &all, black);
        DeleteObject(black);
        ReleaseDC(frame->GetHandle(), dc);
    }

    // Closes the window; `answer` is the button pressed in the save question (none: the question
    // must not show). Returns whether the window closed; `text` gets the question's text.
    bool CloseAnswering(TPicFrame* frame, int answer, GString* text = nullptr, bool* asked = nullptr)
    {
        return Answering([frame] { return frame->CloseWindow(); }, answer, text, asked);
    }
    // The same for any close: the main window's own, for one.
    bool Answering(const std::function<bool()>& close, int answer, GString* text = nullptr,
                   bool* asked = nullptr)
    {
        bool shown = false;
        TWndMethod previous = m_form->GetWindowProc();
        m_form->SetWindowProc(
            [&, previous](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    GcMessageDlg* dialog = nullptr;
                    for (int i = 0; i < Screen->GetFormCount() && !dialog; ++i)
                        dialog = dynamic_cast<GcMessageDlg*>(Screen->GetForm(i));
                    if (!dialog)
                        return;
                    shown = true;
                    if (text)
                        *text = dialog->GetTextBlock()->GetCaption();
                    if (!m_shotTaken)
                    {
                        UpdateWindow(dialog->GetHandle());
                        Save(win32::ReadWindowPixels(dialog->GetHandle()), "save_question");
                        m_shotTaken = true;
                    }
                    for (const auto& button : dialog->GetButtons())
                        if (int(button->GetFlags()) == answer)
                        {
                            const GRect r = button->GetBoundsRect();
                            POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                            ClientToScreen(dialog->GetHandle(), &p);
                            m_display->InjectMouseMove(p.x, p.y);
                            m_display->InjectButton(p.x, p.y, 1, true);
                            m_display->InjectButton(p.x, p.y, 1, false);
                        }
                    // A question the click did not close is closed unanswered.
                    SetTimer(m_form->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    KillTimer(m_form->GetHandle(), kGuard);
                    for (int i = 0; i < Screen->GetFormCount(); ++i)
                        if (auto* dialog = dynamic_cast<GcMessageDlg*>(Screen->GetForm(i)))
                            dialog->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        PostMessageA(m_form->GetHandle(), kScript, 0, 0);
        const bool closed = close();
        KillTimer(m_form->GetHandle(), kGuard);
        Pump();
        m_form->SetWindowProc(previous);
        if (asked)
            *asked = shown;
        return closed;
    }

    bool IsOpen(TPicFrame* frame) const
    {
        const auto& frames = m_panel->GetFrames();
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }

    BV::SessionSrv m_sessions;
    BV::DefaultSession* m_default = nullptr;
    CoreHost m_savedCoreHost;
    std::unique_ptr<JpegSkinLoader> m_skinLoader;
    bool m_shotTaken = false;
};

} // namespace

TEST_F(PictureReactionsTest, AChangeIsDrawnInItsWindowAndMarksTheCaption)
{
    TPicFrame* frame = Open(PlainPicture(GPoint(40, 30), kRed, "flat.png"));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    UpdateWindow(frame->GetHandle());
    EXPECT_EQ(ScreenPixel(frame, 5, 5), kRed);
    EXPECT_EQ(std::string(frame->GetCaption().GetData()), "flat.png, [40x30]  100%");

    auto* action = new ReportingAction(picture, 0, GRect(0, 0, 10, 10), kGreen);
    action->targets[otLayer] = ClipRect(0, 0, 10, 10);
    action->layers[0] = LayerChanges(ClipRect(0, 0, 10, 10), false);
    ASSERT_TRUE(picture->Execute(action));
    // Drawn at once, from the back buffer, without waiting for the window to paint.
    EXPECT_EQ(ScreenPixel(frame, 5, 5), kGreen);
    EXPECT_EQ(ScreenPixel(frame, 20, 5), kRed);
    EXPECT_TRUE(picture->GetChangedArea().IsEmpty());
    EXPECT_TRUE(frame->GetDamagedRect().IsEmpty());
    EXPECT_EQ(std::string(frame->GetCaption().GetData()), "flat.png*, [40x30]  100%");

    // Undone, the window shows the old pixels again.
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(ScreenPixel(frame, 5, 5), kRed);
}

TEST_F(PictureReactionsTest, AChangedLayerBecomesCurrentWhenItExists)
{
    struct Case
    {
        const char* what;
        int current;
        std::vector<int> changed;
        bool wholePicture;
        int currentAfter;
        // The whole window drawn again (the background was current and another layer is now).
        bool redrawnAll;
    } cases[] = {
        {"an object while the background is current", 0, {3}, false, 3, true},
        {"an object while another object is current", 1, {3}, false, 3, false},
        {"the current layer itself", 3, {3}, false, 3, false},
        {"with the whole picture changed", 0, {3}, true, 0, false},
        {"two layers", 0, {2, 3}, false, 0, false},
        // Undoing the creation of an object reports an index that is gone.
        {"a layer that is gone", 1, {4}, false, 1, false},
        {"a layer far beyond the stack", 0, {1000000}, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* picture = PlainPicture(GPoint(60, 40), kRed, "layers.png");
        for (int i = 0; i < 3; ++i)
        {
            auto* object = new BV::Object(GPoint(40 + 5 * i, 30), GPoint(4, 4), picture);
            object->GetPixels()->Fill(0xFF0000FFu);
            ASSERT_TRUE(picture->InsertLayer(object, -1));
        }
        TPicFrame* frame = Open(picture);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(picture->SetCurrentLayer(c.current));
        UpdateWindow(frame->GetHandle());
        // What opening the window left to draw is drawn first.
        frame->DrawOverlays();
        Smear(frame);
        ASSERT_EQ(ScreenPixel(frame, 30, 5), kBlack);

        auto* action = new ReportingAction(picture, 0, GRect(0, 0, 10, 10), kGreen);
        action->targets[otLayer] = ClipRect(0, 0, 10, 10);
        if (c.wholePicture)
            action->targets[otPicture] = ClipRect(0, 0, 10, 10);
        for (int index : c.changed)
            action->layers[index] = LayerChanges(ClipRect(0, 0, 10, 10), false);
        ASSERT_TRUE(picture->Execute(action));

        EXPECT_EQ(picture->GetCurrentLayerIndex(), c.currentAfter);
        // The changed area is always drawn; the rest only when the whole window was marked.
        EXPECT_EQ(ScreenPixel(frame, 5, 5), kGreen);
        EXPECT_EQ(ScreenPixel(frame, 30, 5), c.redrawnAll ? kRed : kBlack);
        picture->SetModified(false);
        ASSERT_TRUE(frame->CloseWindow());
        Pump();
    }
}

TEST_F(PictureReactionsTest, UndoingTheCreationOfAnObjectLeavesAValidCurrentLayer)
{
    TPicFrame* frame = Open(PlainPicture(GPoint(40, 30), kRed, "cut.png"));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    ASSERT_TRUE(PictureCommands::SelectRectangle(*picture, 0, GRect(5, 5, 20, 15), 0));
    ASSERT_TRUE(PictureCommands::CreateObjectFromSelection(*picture));
    ASSERT_EQ(picture->GetLayerCount(), 2);
    ASSERT_EQ(picture->GetCurrentLayerIndex(), 1);

    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetLayerCount(), 1);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
    EXPECT_EQ(picture->GetCurrentLayer(), picture->GetLayer(0));
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(picture->GetLayerCount(), 2);
    ASSERT_TRUE(picture->Undo());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
    UpdateWindow(frame->GetHandle());
    EXPECT_EQ(ScreenPixel(frame, 10, 10), kRed);
}

TEST_F(PictureReactionsTest, AChangeOfSizeFitsThePictureToItsWindow)
{
    TPicFrame* frame = Open(PlainPicture(GPoint(40, 30), kRed, "grow.png"));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    ASSERT_EQ(frame->GetZoom(), 1.0);
    ASSERT_TRUE(PictureCommands::ResizePicture(*picture, GPoint(4000, 3000), 0, GColor(0, 255, 0, 255)));
    // Fitted into the 640 x 480 area; nothing left to draw in parts.
    EXPECT_LT(frame->GetZoom(), 640.0 / 4000);
    EXPECT_GT(frame->GetZoom(), 0.1);
    EXPECT_TRUE(picture->GetChangedArea().IsEmpty());
    EXPECT_TRUE(frame->GetDamagedRect().IsEmpty());
    EXPECT_EQ(std::string(frame->GetCaption().GetData()).substr(0, 23), "grow.png*, [4000x3000] ");
}

TEST_F(PictureReactionsTest, ActivationMakesTheWindowsPictureActiveAndReadsTheCommandStates)
{
    TPicFrame* first = Open(PlainPicture(GPoint(40, 30), kRed, "first.png"));
    TPicFrame* second = Open(PlainPicture(GPoint(40, 30), kRed, "second.png"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_form->GetActiveFrame(), second);
    EXPECT_EQ(m_form->GetActivePicture(), second->GetPicture());

    const int refreshes = m_form->States().GetSessionRefreshCount();
    m_panel->SetActiveFrame(first);
    EXPECT_EQ(m_form->GetActiveFrame(), first);
    EXPECT_EQ(m_form->GetActivePicture(), first->GetPicture());
    // Once for the activation, though both the window and the area report it.
    EXPECT_EQ(m_form->States().GetSessionRefreshCount(), refreshes + 1);
    // Activating the active window again changes nothing.
    m_form->Reactions().OnFrameActivated(first);
    EXPECT_EQ(m_form->States().GetSessionRefreshCount(), refreshes + 1);

    m_form->Reactions().ShowPictureWindow(second->GetPicture());
    EXPECT_EQ(m_form->GetActiveFrame(), second);
    m_form->Reactions().ShowPictureWindow(nullptr);
    EXPECT_EQ(m_form->GetActiveFrame(), second);
}

TEST_F(PictureReactionsTest, LeavingAWindowEndsItsPicturesModesExceptATaskPage)
{
    TPicFrame* first = Open(PlainPicture(GPoint(40, 30), kRed, "first.png"));
    TPicFrame* second = Open(PlainPicture(GPoint(40, 30), kRed, "second.png"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    BV::Picture* picture = second->GetPicture();
    int ended = 0;
    ASSERT_TRUE(
        picture->PushModalSession(new undotest::TestSession(picture, BV::Session::TypeCropModal, &ended)));
    ASSERT_TRUE(
        picture->PushModalSession(new undotest::TestSession(picture, BV::Session::TypeToolModal, &ended)));
    m_panel->SetActiveFrame(first);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(picture->GetTopModalSession()->GetType(), BV::Session::TypeDefaultModal);

    // A task-assistant page stays, with what lies above it.
    m_panel->SetActiveFrame(second);
    ASSERT_TRUE(picture->PushModalSession(
        new undotest::TestSession(picture, BV::Session::TypeTutorPageModal, &ended)));
    m_panel->SetActiveFrame(first);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(picture->GetTopModalSession()->GetType(), BV::Session::TypeTutorPageModal);
    ASSERT_TRUE(picture->PopModalSession(BV::Picture::PopCancel));
}

TEST_F(PictureReactionsTest, ClosingAModifiedPictureAsks)
{
    struct Case
    {
        const char* what;
        bool modified;
        int answer;
        bool asked;
        bool closed;
    } cases[] = {
        {"not modified", false, 0, false, true},
        {"Do not save", true, GcMessageDlg::No, true, true},
        {"Cancel", true, GcMessageDlg::Cancel, true, false},
        {"closed without an answer", true, 0, true, false},
        // Nothing can be written to a folder that does not exist: the window stays.
        {"Save that fails", true, GcMessageDlg::Yes, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TPicFrame* frame = Open(PlainPicture(GPoint(40, 30), kRed, "/no such folder/holiday.png"));
        ASSERT_NE(frame, nullptr);
        frame->GetPicture()->SetModified(c.modified);
        GString text;
        bool asked = false;
        EXPECT_EQ(CloseAnswering(frame, c.answer, &text, &asked), c.closed);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(IsOpen(frame), !c.closed);
        if (c.asked)
        {
            EXPECT_EQ(std::string(text.GetData()), "Save changes in /no such folder/holiday.png?");
        }
        if (!c.closed)
        {
            EXPECT_TRUE(frame->GetPicture()->IsModified());
            EXPECT_EQ(m_form->GetActiveFrame(), frame);
            frame->GetPicture()->SetModified(false);
            ASSERT_TRUE(frame->CloseWindow());
            Pump();
        }
        // The last window gone, there is no active picture.
        EXPECT_EQ(m_form->GetActiveFrame(), nullptr);
        EXPECT_EQ(m_form->GetActivePicture(), nullptr);
    }
}

TEST_F(PictureReactionsTest, TheTitleNamesTheActivePictureWindow)
{
    const std::string program = m_form->GetCaption().GetData();
    const auto title = [this]
    {
        char text[512] = {};
        GetWindowTextA(m_form->GetHandle(), text, sizeof text);
        EXPECT_EQ(std::string(text), std::string(m_form->GetCaption().GetData()));
        return std::string(text);
    };
    const auto naming = [&](TPicFrame* frame)
    { return program + (program.empty() ? "[" : " - [") + std::string(frame->GetCaption().GetData()) + "]"; };
    TPicFrame* first = Open(PlainPicture(GPoint(40, 30), kRed, "first.png"));
    EXPECT_EQ(title(), naming(first));
    EXPECT_NE(title().find("first.png"), std::string::npos);
    // A change of the picture's caption shows at once.
    first->GetPicture()->SetModified(true);
    first->UpdateCaption();
    EXPECT_NE(title().find("first.png*"), std::string::npos) << title();
    first->GetPicture()->SetModified(false);
    TPicFrame* second = Open(PlainPicture(GPoint(40, 30), kRed, "second.png"));
    EXPECT_EQ(title(), naming(second));
    ASSERT_TRUE(second->CloseWindow());
    Pump();
    EXPECT_EQ(title(), naming(first));
    ASSERT_TRUE(first->CloseWindow());
    Pump();
    EXPECT_EQ(title(), program);
}

TEST_F(PictureReactionsTest, ClosingTheMainWindowAsksBeforeAnyPictureWindowCloses)
{
    // The changed picture lies between two unchanged ones: Cancel at its question leaves all three
    // open, "Do not save" closes all three after the one question.
    const struct
    {
        const char* what;
        int answer;
        bool closed;
    } cases[] = {{"Cancel", GcMessageDlg::Cancel, false}, {"Do not save", GcMessageDlg::No, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TPicFrame* first = Open(PlainPicture(GPoint(40, 30), kRed, "first.png"));
        TPicFrame* changed = Open(PlainPicture(GPoint(40, 30), kRed, "changed.png"));
        TPicFrame* last = Open(PlainPicture(GPoint(40, 30), kRed, "last.png"));
        changed->GetPicture()->SetModified(true);
        GString text;
        bool asked = false;
        EXPECT_EQ(Answering([this] { return m_form->QueryClose(); }, c.answer, &text, &asked), c.closed);
        EXPECT_TRUE(asked);
        EXPECT_EQ(std::string(text.GetData()), "Save changes in changed.png?");
        for (TPicFrame* frame : {first, changed, last})
            EXPECT_EQ(IsOpen(frame), !c.closed);
        if (!c.closed)
        {
            EXPECT_TRUE(changed->GetPicture()->IsModified());
            // Asked again, the user may still close them all.
            changed->GetPicture()->SetModified(false);
            EXPECT_TRUE(m_form->QueryClose());
            Pump();
        }
        EXPECT_TRUE(m_panel->GetFrames().empty());
        EXPECT_EQ(m_form->GetActiveFrame(), nullptr);
    }
}

namespace
{

class TutorMenuStub : public BV::Session
{
  public:
    unsigned char GetType() const override { return TypeTutorMenu; }
    bool Start() override { return true; }
    void End() override {}
};

} // namespace

TEST_F(PictureReactionsTest, ClosingTheLastWindowEndsTheTaskAssistantMenu)
{
    TPicFrame* first = Open(PlainPicture(GPoint(40, 30), kRed, "first.png"));
    TPicFrame* second = Open(PlainPicture(GPoint(40, 30), kRed, "second.png"));
    ASSERT_TRUE(m_sessions.StartSession(new TutorMenuStub()));
    ASSERT_TRUE(second->CloseWindow());
    Pump();
    EXPECT_TRUE(m_sessions.HasSession(BV::Session::TypeTutorMenu));
    EXPECT_EQ(m_form->GetActiveFrame(), first);
    ASSERT_TRUE(first->CloseWindow());
    Pump();
    EXPECT_FALSE(m_sessions.HasSession(BV::Session::TypeTutorMenu));
    EXPECT_EQ(m_form->GetActivePicture(), nullptr);
}

TEST_F(PictureReactionsTest, AModeOfTheActivePictureBlocksOpeningMorePictures)
{
    EXPECT_FALSE(m_form->Reactions().IsPictureInMode());
    EXPECT_FALSE(m_form->Reactions().IsTaskPageActive());
    TPicFrame* frame = Open(PlainPicture(GPoint(40, 30), kRed, "mode.png"));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    EXPECT_FALSE(m_form->Reactions().IsPictureInMode());
    EXPECT_TRUE(m_boxes.empty());

    struct Case
    {
        unsigned char type;
        bool taskPage;
    } cases[] = {
        {BV::Session::TypeCropModal, false},
        {BV::Session::TypeEffectModal, false},
        {BV::Session::TypeTutorPageModal, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        m_boxes.clear();
        ASSERT_TRUE(picture->PushModalSession(new undotest::TestSession(picture, c.type)));
        EXPECT_TRUE(m_form->Reactions().IsPictureInMode());
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], "To open more pictures the mode 'Test' must be finished!");
        EXPECT_EQ(m_form->Reactions().IsTaskPageActive(), c.taskPage);
        ASSERT_TRUE(picture->PopModalSession(BV::Picture::PopCancel));
    }
}

namespace
{

std::vector<unsigned char> BytesOf(HGLOBAL block)
{
    std::vector<unsigned char> bytes;
    if (!block)
        return bytes;
    const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
    bytes.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

} // namespace

TEST_F(PictureReactionsTest, DroppedLayersAreCentredAndKeptInsideThePicture)
{
    // A 200 x 100 layer, as a bitmap and as the program's layer block.
    BV::Picture source(GPoint(200, 100));
    source.GetLayer(0)->GetPixels()->Fill(0xFF00FF00u);
    const std::vector<unsigned char> dib = BytesOf(Clipboard::MakeDib(source.GetLayer(0)));
    const std::vector<unsigned char> block = BytesOf(Clipboard::MakeLayerBlock(&source));
    ASSERT_FALSE(dib.empty());
    ASSERT_FALSE(block.empty());

    struct Case
    {
        const char* what;
        int kind;
        bool ontoActive;
        GPoint point;
        bool added;
        GPoint position;
    } cases[] = {
        {"bitmap centred on the point", PictureReactions::kDropDib, false, GPoint(200, 150), true,
         GPoint(100, 100)},
        {"bitmap onto the active window", PictureReactions::kDropDib, true, GPoint(200, 150), true,
         GPoint(100, 100)},
        // (-50, 0) before the picture keeps it inside.
        {"bitmap near the corner", PictureReactions::kDropDib, false, GPoint(50, 50), true, GPoint(0, 0)},
        {"layer onto another window", PictureReactions::kDropLayerBlock, false, GPoint(300, 250), true,
         GPoint(200, 200)},
        {"layer back onto its own window", PictureReactions::kDropLayerBlock, true, GPoint(200, 150), false,
         GPoint()},
        {"a kind that is not taken", 7, false, GPoint(200, 150), false, GPoint()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TPicFrame* target = Open(PlainPicture(GPoint(400, 300), kRed, "target.png"));
        TPicFrame* other = Open(PlainPicture(GPoint(40, 30), kRed, "other.png"));
        m_panel->SetActiveFrame(c.ontoActive ? target : other);
        const std::vector<unsigned char>& data = c.kind == PictureReactions::kDropLayerBlock ? block : dib;
        m_form->Reactions().DropLayerOnWindow(target, c.kind, data.data(), data.size(), c.point);
        BV::Picture* picture = target->GetPicture();
        ASSERT_EQ(picture->GetLayerCount(), c.added ? 2 : 1);
        if (c.added)
        {
            EXPECT_EQ(picture->GetLayer(1)->GetPosition(), c.position);
            EXPECT_EQ(picture->GetLayer(1)->GetSize(), GPoint(200, 100));
            EXPECT_EQ(m_form->GetActiveFrame(), target);
            // One step to undo.
            EXPECT_TRUE(picture->CanUndo());
        }
        for (TPicFrame* frame : {other, target})
        {
            frame->GetPicture()->SetModified(false);
            ASSERT_TRUE(frame->CloseWindow());
        }
        Pump();
    }
}

TEST_F(PictureReactionsTest, ALayerDroppedOnAPictureIsCentredInIt)
{
    BV::Picture source(GPoint(200, 100));
    const std::vector<unsigned char> block = BytesOf(Clipboard::MakeLayerBlock(&source));
    TPicFrame* target = Open(PlainPicture(GPoint(401, 301), kRed, "target.png"));
    TPicFrame* other = Open(PlainPicture(GPoint(40, 30), kRed, "other.png"));
    ASSERT_EQ(m_form->GetActiveFrame(), other);

    // Onto the active picture: its own layer coming back.
    m_form->Reactions().DropLayerOnPicture(other->GetPicture(), PictureReactions::kDropLayerBlock,
                                           block.data(), block.size());
    EXPECT_EQ(other->GetPicture()->GetLayerCount(), 1);
    // A picture without a window takes nothing.
    BV::Picture loose(GPoint(400, 300));
    m_form->Reactions().DropLayerOnPicture(&loose, PictureReactions::kDropLayerBlock, block.data(),
                                           block.size());
    EXPECT_EQ(loose.GetLayerCount(), 1);

    m_form->Reactions().DropLayerOnPicture(target->GetPicture(), PictureReactions::kDropLayerBlock,
                                           block.data(), block.size());
    ASSERT_EQ(target->GetPicture()->GetLayerCount(), 2);
    EXPECT_EQ(target->GetPicture()->GetLayer(1)->GetPosition(), GPoint(100, 100));
    EXPECT_EQ(m_form->GetActiveFrame(), target);
}

TEST_F(PictureReactionsTest, HostileDropsAddNothing)
{
    TPicFrame* target = Open(PlainPicture(GPoint(100, 80), kRed, "target.png"));
    TPicFrame* other = Open(PlainPicture(GPoint(40, 30), kRed, "other.png"));
    ASSERT_EQ(m_form->GetActiveFrame(), other);
    std::vector<unsigned char> lying(424 + 16, 0);
    lying[0] = 0xFF; // a width far beyond the pixels behind it
    lying[1] = 0x7F;
    lying[4] = 2;
    std::vector<unsigned char> shortDib(39, 0);
    for (int kind : {PictureReactions::kDropLayerBlock, PictureReactions::kDropDib})
    {
        for (const std::vector<unsigned char>* data : {&lying, &shortDib})
            m_form->Reactions().DropLayerOnWindow(target, kind, data->data(), data->size(), GPoint(10, 10));
        m_form->Reactions().DropLayerOnWindow(target, kind, nullptr, 0, GPoint(10, 10));
    }
    EXPECT_EQ(target->GetPicture()->GetLayerCount(), 1);
    // Nothing was made, so the window was not activated either.
    EXPECT_EQ(m_form->GetActiveFrame(), other);
}

TEST_F(PictureReactionsTest, HidingALayerRedrawsTheActiveWindow)
{
    auto* picture = PlainPicture(GPoint(40, 30), kRed, "hide.png");
    auto* object = new BV::Object(GPoint(0, 0), GPoint(10, 10), picture);
    object->GetPixels()->Fill(0xFF00FF00u);
    ASSERT_TRUE(picture->InsertLayer(object, -1));
    TPicFrame* frame = Open(picture);
    ASSERT_NE(frame, nullptr);
    UpdateWindow(frame->GetHandle());
    EXPECT_EQ(ScreenPixel(frame, 5, 5), kGreen);
    m_form->Reactions().SetLayerVisible(object, false);
    EXPECT_FALSE(object->IsVisible());
    EXPECT_EQ(ScreenPixel(frame, 5, 5), kRed);
    EXPECT_TRUE(picture->IsModified());
    m_form->Reactions().SetLayerVisible(object, true);
    EXPECT_EQ(ScreenPixel(frame, 5, 5), kGreen);
}

TEST_F(PictureReactionsTest, ASelectionChangeRendersTheRunningEffectAgainInTheChangedArea)
{
    sessiontest::TestEffectSrv effects;
    Core::SetEffectSrv(&effects);
    auto* picture = PlainPicture(GPoint(40, 30), kRed, "effect.png");
    auto* object = new BV::Object(GPoint(10, 5), GPoint(20, 20), picture);
    object->GetPixels()->Fill(0xFF101010u);
    ASSERT_TRUE(picture->InsertLayer(object, -1));
    TPicFrame* frame = Open(picture);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(picture->SetCurrentLayer(1));
    ASSERT_TRUE(Core::StartEffectSessionOnLayer(object, false, sessiontest::kInvertId, -1));
    ASSERT_TRUE(Core::IsEffectSessionActive());
    ASSERT_EQ(*object->GetPixels()->GetPixelPtr(2, 2), 0xFFEFEFEFu);

    // The pixels under the effect change behind its back, inside and outside the area to come.
    *object->GetPixels(true)->GetPixelPtr(2, 2) = 0xFF123456u;
    *object->GetPixels(true)->GetPixelPtr(15, 15) = 0xFF123456u;
    // A selection change over picture (10, 5) - (20, 15), that is layer (0, 0) - (10, 10).
    auto* action = new ReportingAction(picture, -1, GRect(), kGreen);
    action->targets[otSelection] = ClipRect(10, 5, 20, 15);
    ASSERT_TRUE(picture->Execute(action));
    EXPECT_EQ(*object->GetPixels()->GetPixelPtr(2, 2), 0xFF123456u ^ 0x00FFFFFFu);
    EXPECT_EQ(*object->GetPixels()->GetPixelPtr(15, 15), 0xFFEFEFEFu);

    ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, false));
    ASSERT_FALSE(Core::IsEffectSessionActive());
    Core::SetEffectSrv(nullptr);
}

TEST_F(PictureReactionsTest, LayoutAndSiblingPicturesAreToldApart)
{
    const BV::Picture plain(GPoint(8, 8));
    const DVDLayoutAlphaPicture alpha(plain);
    const DVDLayoutBackgroundPicture background(plain, plain);
    const BV::VantorPicture sibling(GPoint(8, 8), "Vantor");
    struct Case
    {
        const BV::Picture* picture;
        bool layout;
    } cases[] = {{nullptr, false}, {&plain, false}, {&alpha, true}, {&background, true}, {&sibling, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture ? int(c.picture->GetKind()) : -1);
        EXPECT_EQ(PictureReactions::IsLayoutPicture(c.picture), c.layout);
        // Without an active picture only the picture's own kind counts.
        EXPECT_EQ(m_form->Reactions().IsLayoutOrSiblingPicture(c.picture), c.layout);
    }
    // While a picture of the sibling program is active, every picture counts.
    TPicFrame* frame = Open(new BV::VantorPicture(GPoint(8, 8), "Vantor"));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(m_form->GetActivePicture(), frame->GetPicture());
    EXPECT_FALSE(PictureReactions::IsLayoutPicture(frame->GetPicture()));
    EXPECT_TRUE(m_form->Reactions().IsLayoutOrSiblingPicture(&plain));
    EXPECT_TRUE(m_form->Reactions().IsLayoutOrSiblingPicture(nullptr));
}

TEST_F(PictureReactionsTest, ClosingDuringAnEffectAsksAboutTheEffectFirst)
{
    sessiontest::TestEffectSrv effects;
    Core::SetEffectSrv(&effects);
    int answer = CoreHost::KeepEffectSession;
    int asked = 0;
    g_coreHost.askApplyEffect = [&](const GString&, bool, bool)
    {
        ++asked;
        return answer;
    };
    TPicFrame* frame = Open(PlainPicture(GPoint(40, 30), kRed, "effect.png"));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    ASSERT_TRUE(Core::StartEffectSessionOnLayer(picture->GetLayer(0), false, sessiontest::kInvertId, -1));
    picture->SetModified(false);

    // Kept: the window stays with its effect.
    EXPECT_FALSE(frame->CloseWindow());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsOpen(frame));
    EXPECT_TRUE(Core::IsEffectSessionActive());

    // Dropped: the picture is as before, so nothing more is asked and the window closes.
    answer = CoreHost::DoNotApplyEffect;
    EXPECT_TRUE(frame->CloseWindow());
    Pump();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(IsOpen(frame));
    EXPECT_FALSE(Core::IsEffectSessionActive());
    Core::SetEffectSrv(nullptr);
}

// The current tool, made current while no window was open, is activated by the next window that
// becomes active and by every later one, and hears when the current layer of the active window's
// picture changes.
TEST_F(PictureReactionsTest, TheCurrentToolFollowsActivationAndTheCurrentLayer)
{
    struct RecordingTool : ToolMode
    {
        ToolModeId GetToolModeId() const override { return 77; }
        ToolGroup GetToolGroup() const override { return GroupView; }
        GString GetToolName() const override { return GString(); }
        ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
        void Activate(ToolView* view) override { activated.push_back(view); }
        void Deactivate(ToolView* view) override { deactivated.push_back(view); }
        void OnCurrentLayerChanged(ToolView* view) override { cursors.push_back(view); }
        std::vector<ToolView*> activated;
        std::vector<ToolView*> deactivated;
        std::vector<ToolView*> cursors;
    };
    auto* tool = new RecordingTool;
    ASSERT_TRUE(m_tools.AddMode(tool));
    // The tools find the active window as in the program.
    g_toolModeHost.activeView = [this]() -> ToolView* { return m_form->GetActiveFrame(); };
    ASSERT_EQ(m_form->GetActiveFrame(), nullptr);
    m_tools.SwitchMode(77);
    EXPECT_TRUE(tool->activated.empty()) << "no window to activate it in";
    ToolService* previous = Core::GetToolModeSrv();
    Core::SetToolModeSrv(&m_tools);

    TPicFrame* first = Open(PlainPicture(GPoint(40, 30), kRed, "first.png"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tool->activated, std::vector<ToolView*>{first});
    TPicFrame* second = Open(PlainPicture(GPoint(40, 30), kRed, "second.png"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    tool->activated.clear();
    m_panel->SetActiveFrame(first);
    EXPECT_EQ(tool->activated, std::vector<ToolView*>{first});
    EXPECT_TRUE(tool->deactivated.empty()) << "the window left gets no deactivate";

    // A new object becomes the current layer of the active window's picture.
    BV::Picture* picture = first->GetPicture();
    ASSERT_TRUE(picture->InsertLayer(new BV::Object(GPoint(2, 2), GPoint(5, 5), picture), 1));
    tool->cursors.clear();
    ASSERT_TRUE(picture->SetCurrentLayer(1));
    EXPECT_FALSE(tool->cursors.empty());
    EXPECT_TRUE(std::all_of(tool->cursors.begin(), tool->cursors.end(),
                            [&](ToolView* view) { return view == first; }));
    picture->SetModified(false);
    Core::SetToolModeSrv(previous);
    g_toolModeHost.activeView = nullptr;
}
