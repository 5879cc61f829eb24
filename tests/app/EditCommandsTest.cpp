// The Edit and Selection menus' commands on pictures in real picture windows: where pasted objects
// land, the pictures the paste commands make, the undo and redo captions of the menu and the tool
// bar, and the selection commands with their pixel dialog.
#include "EditCommands.h"
#include "Clipboard.h"
#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FileCommands.h"
#include "GcButton.h"
#include "GcIconPopupButton.h"
#include "GcNumEdit.h"
#include "GcPictureFramePanel.h"
#include "GuiTestSupport.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "MainFormFilesFixture.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "Object.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PictureHost.h"
#include "PixelMemory.h"
#include "PlainToolMode.h"
#include "RStr.h"
#include "Selection.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TGroupBox.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "TScreen.h"
#include "TVignetteDialog.h"
#include "TestEnv.h"
#include "ToolBarCommands.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"
#include "clipboard.h"
#include "dialogs/filedialog.h"
#include "msgbox.h"
#include "scripted.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Turns a GString without data into an empty string, because building a std::string from a null
// pointer is undefined. A missing caption then fails a comparison instead of crashing the test.
std::string Str(const GString& text)
{
    return text.GetData() ? text.GetData() : "";
}

// An opaque colour that depends on the position and the seed, each channel cut to 8 bits.
// Pattern(30, 5, 6) has red 210 + 186 = 396, cut to 0x8C, green 25 + 6 = 0x1F and blue (30 ^ 5) +
// 6 = 0x21, which gives 0xFF8C1F21. A copy shifted by a pixel or taken from a layer with another
// seed therefore shows up in a comparison.
uint32_t Pattern(int x, int y, uint32_t seed)
{
    return 0xFF000000u | (uint32_t(x * 7 + seed * 31) & 0xFF) << 16 | (uint32_t(y * 5 + seed) & 0xFF) << 8 |
           (uint32_t((x ^ y) + seed) & 0xFF);
}

// Works in the layer's own coordinates, so an object starts with Pattern(0, 0, seed) at its top
// left corner wherever it lies in the picture.
void Paint(BV::Layer& layer, uint32_t seed)
{
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) = Pattern(x, y, seed);
}

// The coordinates count from the layer's corner, not the picture's. A caller comparing an object
// with the background has to add the object's offset itself.
uint32_t Pixel(const BV::Layer& layer, int x, int y)
{
    return *layer.GetPixels()->GetPixelPtr(x, y);
}

// Closes a picture window without the question a modified picture's window asks.
bool CloseUnasked(SkinForm* form)
{
    if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture())
        frame->GetPicture()->SetModified(false);
    return form->CloseWindow();
}

// Sets up the clipboard, the effect service and two tool modes before the main window exists, and
// takes the shared ones away after the base fixture has torn down. The helpers open painted
// pictures, place the mouse and answer the modal pixel dialog, so a test can call the menu
// handlers directly and then read layers, selection and captions.
class EditCommandsTest : public apptest::MainFormFilesFixture
{
  protected:
    void BeforeMainForm() override
    {
        win32::clipboard::Reset();
        // What earlier tests shared through the display's clipboard goes too.
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Emptying works only while the clipboard is open, hence the assertion on OpenClipboard
        // before it. Closing it afterwards lets the copy and paste commands open it themselves.
        EmptyClipboard();
        CloseClipboard();
        g_config.autoSize = false;
        // The background's cut fills through the paint effect.
        Core::SetEffectSrv(&m_effects);
        // The window's services and the Core get the same effect service, so code that reaches it
        // by either way finds the same effects.
        m_formServices.effects = &m_effects;
        m_tools.AddMode(new testenv::PlainToolMode(1, ToolMode::GroupView));
        m_tools.AddMode(new testenv::PlainToolMode(4, ToolMode::GroupSelection));
        Core::SetToolModeSrv(&m_tools);
        // Tests start in mode 4, so a switch to mode 1 after a paste can be told from a tool that
        // never changed.
        Core::SetToolMode(4, false);
    }
    void TearDown() override
    {
        // Closes the windows from the last to the first while the services still stand. A window
        // that refuses to close would stay in the list and keep the loop going for ever, so the
        // first refusal ends it. The panel is checked for null because TearDown also runs when the
        // setup stopped early.
        while (m_panel && !m_panel->GetFrames().empty())
            if (!CloseUnasked(m_panel->GetFrames().back()))
                break;
        MainFormFilesFixture::TearDown();
        // The Core holds plain pointers to these services. They are cleared only after the base
        // has torn down, so they remain reachable during that, and before the fixture's members
        // are destroyed.
        Core::SetToolModeSrv(nullptr);
        Core::SetEffectSrv(nullptr);
        win32::clipboard::Reset();
    }

    // A painted picture of the name in a new active window.
    TPicFrame* Open(const char* name, const GPoint& size, uint32_t seed = 1)
    {
        auto* picture = new BV::Picture(size);
        Paint(*picture->GetLayer(0), seed);
        picture->SetFileName(name);
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        Pump();
        // These checks only record a failure, since the fatal ASSERT forms need a function
        // returning void. Callers therefore test the returned frame for null before they use it.
        EXPECT_NE(frame, nullptr);
        EXPECT_EQ(m_form->GetActiveFrame(), frame);
        return frame;
    }
    // A painted object at the rectangle, inserted as the current layer.
    static BV::Object* AddObject(BV::Picture& picture, const GRect& rect, uint32_t seed)
    {
        auto* object = new BV::Object(rect.GetTopLeft(), rect.GetSize(), &picture);
        Paint(*object, seed);
        EXPECT_TRUE(picture.InsertLayer(object, -1));
        // The index is looked up after the insertion instead of being assumed. Making the object
        // current matters to the callers: copy, cut and the selection of an object act on the
        // current layer.
        EXPECT_TRUE(picture.SetCurrentLayer(picture.IndexOfLayer(object)));
        return object;
    }
    // The layer with the highest index, which is where the tests expect a paste to arrive. The
    // picture must have at least one layer, or the index would be -1.
    BV::Layer* TopLayer(const BV::Picture& picture) const
    {
        return picture.GetLayer(picture.GetLayerCount() - 1);
    }
    std::vector<TPicFrame*> Frames() const
    {
        // Keeps the panel's order and leaves out forms that are not picture windows, so the size
        // of the result is the number of open pictures.
        std::vector<TPicFrame*> frames;
        for (SkinForm* form : m_panel->GetFrames())
            if (auto* frame = dynamic_cast<TPicFrame*>(form))
                frames.push_back(frame);
        return frames;
    }
    void MouseAt(TPicFrame& frame, const GPoint& client)
    {
        const GPoint screen = frame.ClientToScreen(client);
        m_display->InjectMouseMove(screen.x, screen.y);
        // The move has to be processed before the next command runs, because a paste may read the
        // mouse position.
        Pump();
    }
    // Beside the window, over the picture area.
    void MouseBeside(TPicFrame& frame)
    {
        const GPoint screen = frame.ClientToScreen(GPoint(frame.GetSkinClientWidth() + 60, 5));
        m_display->InjectMouseMove(screen.x, screen.y);
        Pump();
    }
    // Runs the command; once its pixel dialog is up, answer sees it and returns whether to press OK.
    void RunWithPixelDialog(void (EditCommands::*command)(TObject*),
                            std::function<bool(TVignetteDialog&)> answer)
    {
        constexpr UINT kAnswer = WM_APP + 23;
        // The host's window procedure is replaced for the length of the command, and everything
        // except the private message is passed on to the old one. The replacement refers to locals
        // of this function, so it must be removed before the function returns.
        TWndMethod inner = m_host->GetWindowProc();
        m_dialogsSeen = 0;
        m_host->SetWindowProc(
            [&](TMessage& message)
            {
                if (message.Msg != kAnswer)
                    return inner(message);
                for (int i = 0; i < Screen->GetFormCount(); ++i)
                    if (auto* dialog = dynamic_cast<TVignetteDialog*>(Screen->GetForm(i));
                        dialog && dialog->IsModal())
                    {
                        // The count lets a test tell a command that asked nothing from one whose
                        // dialog was answered. Only a dialog that is modal at this moment counts.
                        ++m_dialogsSeen;
                        // The buttons pressed as the user presses them.
                        GcButton* button =
                            answer(*dialog) ? dialog->OkButton.get() : dialog->CancelButton.get();
                        // A point 10 pixels inside the button, first in the dialog's client
                        // coordinates and then on the screen, where the mouse events are injected.
                        POINT p{button->GetLeft() + 10, button->GetTop() + 10};
                        ClientToScreen(dialog->GetHandle(), &p);
                        m_display->InjectMouseMove(p.x, p.y);
                        m_display->InjectButton(p.x, p.y, 1, true);
                        m_display->InjectButton(p.x, p.y, 1, false);
                    }
            });
        // Posted before the command starts, since the command does not return while its dialog is
        // open. The dialog's own message loop then delivers the message and so triggers the
        // answer.
        PostMessageA(m_host->GetHandle(), kAnswer, 0, 0);
        (m_form->Edit().*command)(nullptr);
        // Restored before the queue is pumped. If no dialog came up, the private message may still
        // be waiting and now goes to the ordinary procedure, so the answer is not called and the
        // count stays 0.
        m_host->SetWindowProc(inner);
        Pump();
    }

    EffectSrv m_effects{GetLibraryEffects()};
    int m_dialogsSeen = 0;
};

} // namespace

TEST_F(EditCommandsTest, ACopyPastedIntoItsOwnPictureLandsOverTheCopiedArea)
{
    struct Case
    {
        const char* name;
        bool object;
        GRect area;
    };
    // The edge case ends exactly at 200 x 150, the size of the picture, so the paste has to fit
    // flush against the right and bottom borders. The last case has no object and copies a
    // selected part of the background instead.
    const Case cases[] = {
        {"an object", true, GRect(37, 21, 67, 41)},
        {"an object at the edge", true, GRect(170, 130, 200, 150)},
        {"a selected area of the background", false, GRect(10, 12, 40, 30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TPicFrame* frame = Open("/pictures/beach.png", GPoint(200, 150));
        ASSERT_NE(frame, nullptr);
        BV::Picture& picture = *frame->GetPicture();
        if (c.object)
            AddObject(picture, c.area, 3);
        else
            ASSERT_TRUE(picture.GetSelection()->SelectRect(Selection::ModeNew, c.area, 0));
        // Kept as a pointer and not as an index or a later lookup, because the paste makes another
        // layer the current one.
        const BV::Layer* source = picture.GetCurrentLayer();
        // The mouse over the picture must not matter: the copy knows its place.
        MouseAt(*frame, GPoint(5, 5));
        m_form->Edit().EditCopy1Execute(nullptr);
        const int layers = picture.GetLayerCount();
        m_form->Edit().EditPaste1Execute(nullptr);
        ASSERT_EQ(picture.GetLayerCount(), layers + 1);
        const BV::Layer* pasted = TopLayer(picture);
        EXPECT_EQ(pasted->GetPosition(), c.area.GetTopLeft());
        ASSERT_EQ(pasted->GetSize(), c.area.GetSize());
        // An object's pixels are compared one to one. For the background the area's corner is
        // added, so pixel (0, 0) of the paste must equal background pixel (10, 12).
        for (int y = 0; y < c.area.GetHeight(); ++y)
            for (int x = 0; x < c.area.GetWidth(); ++x)
                ASSERT_EQ(Pixel(*pasted, x, y),
                          c.object ? Pixel(*source, x, y) : Pixel(*source, c.area.left + x, c.area.top + y))
                    << x << "," << y;
        EXPECT_EQ(picture.GetCurrentLayer(), pasted);
        EXPECT_EQ(m_tools.GetCurrentModeId(), 1) << "the mover follows a paste";
        // Back to mode 4, otherwise the next case would find mode 1 already set and its check of
        // the tool would prove nothing.
        Core::SetToolMode(4, false);
        CloseUnasked(frame);
        Pump();
    }
}

TEST_F(EditCommandsTest, IntoAnotherPictureThePasteCentresOnTheMouseOrInTheWindow)
{
    TPicFrame* source = Open("/pictures/source.png", GPoint(120, 90));
    ASSERT_NE(source, nullptr);
    AddObject(*source->GetPicture(), GRect(30, 20, 51, 31), 4); // 21 x 11: halves rounded up
    m_form->Edit().EditCopy1Execute(nullptr);

    TPicFrame* target = Open("/pictures/target.png", GPoint(300, 200));
    ASSERT_NE(target, nullptr);
    BV::Picture& picture = *target->GetPicture();

    // Over the picture: centred on the pointed picture point.
    MouseAt(*target, GPoint(100, 60));
    m_form->Edit().EditPaste1Execute(nullptr);
    const GPoint pointed = target->WindowToPicture(GPoint(100, 60));
    // Half of 21 x 11 rounded up is 11 x 6, so a pointed picture point of (100, 60) would put the
    // top left corner at (89, 54).
    EXPECT_EQ(TopLayer(picture)->GetPosition(), GPoint(pointed.x - 11, pointed.y - 6));

    // Away from the window: centred in the window's view of the picture.
    MouseBeside(*target);
    m_form->Edit().EditPaste1Execute(nullptr);
    const GPoint client = target->GetSkinClientSize();
    const GPoint origin = target->GetVisibleOrigin();
    // The free space is halved with 1 added first, so an odd remainder rounds up. A view 300
    // pixels wide leaves 279 beside the object, and 280 / 2 puts it 140 from the visible origin.
    const GPoint expected(origin.x + (client.x - 21 + 1) / 2, origin.y + (client.y - 11 + 1) / 2);
    EXPECT_EQ(TopLayer(picture)->GetPosition(), expected);
    EXPECT_EQ(picture.GetLayerCount(), 3);

    // Zoomed in, the window shows fewer picture pixels: centred among those.
    target->SetZoom(2.0, false);
    Pump();
    m_form->Edit().EditPaste1Execute(nullptr);
    const GPoint zoomedOrigin = target->GetVisibleOrigin();
    // At zoom 2 each picture pixel covers two window pixels, so the client size is halved and cut
    // to whole pixels before the centring. A client width of 301 shows 150 picture pixels, and the
    // object then starts (150 - 21 + 1) / 2 = 65 from the visible origin.
    const GPoint seen(int(target->GetSkinClientWidth() / 2.0), int(target->GetSkinClientHeight() / 2.0));
    EXPECT_EQ(TopLayer(picture)->GetPosition(),
              GPoint(zoomedOrigin.x + (seen.x - 21 + 1) / 2, zoomedOrigin.y + (seen.y - 11 + 1) / 2));
    target->SetZoom(1.0, false);

    // Near the edge: the object is kept inside the picture.
    MouseAt(*target, target->PictureToWindow(GPoint(2, 2)));
    m_form->Edit().EditPaste1Execute(nullptr);
    // Centred on (2, 2) the object would start at (2 - 11, 2 - 6) = (-9, -4), and both coordinates
    // are raised to 0.
    EXPECT_EQ(TopLayer(picture)->GetPosition(), GPoint(0, 0));
}

TEST_F(EditCommandsTest, PastingWithoutAPictureMakesNumberedUnnamedPictures)
{
    // Nothing on the clipboard: nothing happens, without a message.
    m_form->Edit().EditPaste1Execute(nullptr);
    m_form->Edit().PastePicItemClick(nullptr);
    m_form->Edit().PastePicObjItemClick(nullptr);
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(m_boxes.empty());

    TPicFrame* source = Open("/pictures/source.png", GPoint(120, 90));
    ASSERT_NE(source, nullptr);
    // Half transparent in its left half.
    BV::Object* object = AddObject(*source->GetPicture(), GRect(10, 10, 50, 40), 6);
    // Columns 0 to 19 become black with alpha 0x80, while columns 20 to 39 keep the pattern. The
    // later checks need one pixel from each half.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            *object->GetPixels()->GetPixelPtr(x, y) = 0x80000000u;
    m_form->Edit().EditCopy1Execute(nullptr);
    // With the source closed there is no active picture, so each paste has to make its own from
    // what the clipboard holds.
    CloseUnasked(source);
    Pump();
    ASSERT_EQ(m_form->GetActiveFrame(), nullptr);

    // As an object into a new white picture of the clipboard's size.
    m_form->Edit().EditPaste1Execute(nullptr);
    ASSERT_EQ(Frames().size(), 1u);
    BV::Picture* first = m_form->GetActivePicture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Str(first->GetFileName()), "Unnamed1");
    EXPECT_EQ(first->GetSize(), GPoint(40, 30));
    ASSERT_EQ(first->GetLayerCount(), 2);
    EXPECT_EQ(Pixel(*first->GetLayer(0), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(TopLayer(*first)->GetPosition(), GPoint(0, 0));

    // Into a new picture of one layer: the pixels as they were copied, the half transparent part
    // keeping its alpha.
    m_form->Edit().PastePicItemClick(nullptr);
    ASSERT_EQ(Frames().size(), 2u);
    BV::Picture* second = m_form->GetActivePicture();
    EXPECT_EQ(Str(second->GetFileName()), "Unnamed2");
    ASSERT_EQ(second->GetLayerCount(), 1);
    EXPECT_EQ(Pixel(*second->GetLayer(0), 5, 5), 0x80000000u);
    // The last corner of the half transparent block. Together with (30, 5) in the patterned half
    // it shows that the alpha is neither flattened onto white nor spread over the whole picture.
    EXPECT_EQ(Pixel(*second->GetLayer(0), 19, 29), 0x80000000u);
    EXPECT_EQ(Pixel(*second->GetLayer(0), 30, 5), Pattern(30, 5, 6));
    // Its window shows the pasted pixels, not the white it was made with.
    TPicFrame* secondFrame = m_form->GetActiveFrame();
    Pump();
    UpdateWindow(secondFrame->GetHandle());
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(secondFrame->GetHandle());
    const GRect margins = secondFrame->GetFrameMargins();
    const GPoint shown = secondFrame->PictureToWindow(GPoint(30, 5));
    // The picture position is relative to the client area, but the shot includes the window's
    // frame, so the margins are added. The shot is compared without alpha, so the expected value
    // is 0x8C1F21.
    EXPECT_EQ(PixelAt(shot, margins.left + shown.x, margins.top + shown.y), Pattern(30, 5, 6) & 0xFFFFFF);

    // As an object into a new picture, at its window's top left; the tool stays.
    Core::SetToolMode(4, false);
    m_form->Edit().PastePicObjItemClick(nullptr);
    ASSERT_EQ(Frames().size(), 3u);
    BV::Picture* third = m_form->GetActivePicture();
    EXPECT_EQ(Str(third->GetFileName()), "Unnamed3");
    ASSERT_EQ(third->GetLayerCount(), 2);
    EXPECT_EQ(TopLayer(*third)->GetPosition(), GPoint(0, 0));
    EXPECT_EQ(m_tools.GetCurrentModeId(), 4);

    // The number counts the open windows, whatever names exist already.
    CloseUnasked(Frames().front());
    Pump();
    m_form->Edit().PastePicItemClick(nullptr);
    // Of three windows one was closed, so two are left and the new one gets number 3, although a
    // picture named Unnamed3 is still open.
    EXPECT_EQ(Str(m_form->GetActivePicture()->GetFileName()), "Unnamed3");
}

TEST_F(EditCommandsTest, UndoAndRedoCaptionsFollowTheActivePicture)
{
    const auto item = [this](const char* name) { return m_form->FindMenuItem(name); };
    const auto hint = [](GcComponent* button) { return std::string(button->GetPeer()->GetHint().c_str()); };

    // No picture: the plain captions, disabled.
    m_form->Edit().UpdateUndoRedoMenuItems();
    // The menu items and the tool bar buttons are refreshed by separate calls. This test makes
    // both after each change and before it reads captions or hints.
    m_form->Edit().UpdateUndoRedoButtons();
    EXPECT_EQ(item("UndoItem")->GetCaption(), "Undo");
    EXPECT_FALSE(item("UndoItem")->GetEnabled());
    EXPECT_EQ(item("RedoItem")->GetCaption(), "Redo");
    EXPECT_FALSE(item("RedoItem")->GetEnabled());
    EXPECT_FALSE(m_form->ToolBars().UndoButton->IsEnabled());
    EXPECT_FALSE(m_form->ToolBars().RedoButton->IsEnabled());
    EXPECT_EQ(hint(m_form->ToolBars().UndoButton), "Undo");

    TPicFrame* frame = Open("/pictures/beach.png", GPoint(100, 80));
    ASSERT_NE(frame, nullptr);
    AddObject(*frame->GetPicture(), GRect(10, 10, 30, 30), 2);
    m_form->Edit().EditCopy1Execute(nullptr);
    m_form->Edit().EditPaste1Execute(nullptr);
    m_form->Edit().UpdateUndoRedoMenuItems();
    m_form->Edit().UpdateUndoRedoButtons();
    EXPECT_EQ(item("UndoItem")->GetCaption(), "Undo: paste object");
    EXPECT_TRUE(item("UndoItem")->GetEnabled());
    EXPECT_EQ(item("RedoItem")->GetCaption(), "Redo");
    EXPECT_FALSE(item("RedoItem")->GetEnabled());
    EXPECT_TRUE(m_form->ToolBars().UndoButton->IsEnabled());
    EXPECT_FALSE(m_form->ToolBars().RedoButton->IsEnabled());
    EXPECT_EQ(hint(m_form->ToolBars().UndoButton), "Undo: paste object");

    // The menu's undo takes the paste back; its redo puts it in again.
    item("UndoItem")->Click();
    // Background and original object remain: the undo removes the pasted layer only.
    EXPECT_EQ(frame->GetPicture()->GetLayerCount(), 2);
    m_form->Edit().UpdateUndoRedoMenuItems();
    m_form->Edit().UpdateUndoRedoButtons();
    EXPECT_EQ(item("RedoItem")->GetCaption(), "Redo: paste object");
    EXPECT_TRUE(item("RedoItem")->GetEnabled());
    EXPECT_TRUE(m_form->ToolBars().RedoButton->IsEnabled());
    EXPECT_EQ(hint(m_form->ToolBars().RedoButton), "Redo: paste object");
    item("RedoItem")->Click();
    EXPECT_EQ(frame->GetPicture()->GetLayerCount(), 3);

    // The cut is named after its command.
    m_form->Edit().CutItemClick(nullptr);
    // The expected text is built from the cut command's own caption in the string resources,
    // lower-cased, so this check does not depend on the wording there.
    EXPECT_EQ(Str(EditCommands::GetUndoCaption(frame->GetPicture())),
              "Undo: " + Str(LoadRStrGString(49257).ToLower()));
    EXPECT_EQ(frame->GetPicture()->GetLayerCount(), 2);

    CloseUnasked(frame);
    Pump();
    m_form->Edit().UpdateUndoRedoMenuItems();
    EXPECT_EQ(item("UndoItem")->GetCaption(), "Undo");
    EXPECT_FALSE(item("UndoItem")->GetEnabled());
}

TEST_F(EditCommandsTest, TheActionNameIsLowerCasedUnlessTheBuildKeepsItsCase)
{
    struct Case
    {
        const char* command;
        const char* action;
        bool keepCase;
        const char* caption;
    };
    // The second case keeps the capital of a German noun, which lower-casing would spoil. The last
    // one has no action name, and then the colon is dropped as well.
    const Case cases[] = {
        {"Undo", "Paste object", false, "Undo: paste object"},
        {"Rückgängig", "Objekt einfügen", true, "Rückgängig: Objekt einfügen"},
        {"Redo", "Cut", false, "Redo: cut"},
        {"Undo", "", false, "Undo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(EditCommands::FormatUndoCaption(c.command, c.action, c.keepCase)), c.caption);
}

TEST_F(EditCommandsTest, SelectionCommandsOnAPictureInItsWindow)
{
    TPicFrame* frame = Open("/pictures/beach.png", GPoint(160, 120));
    ASSERT_NE(frame, nullptr);
    BV::Picture& picture = *frame->GetPicture();
    // Reads the selection anew at each call, so the same lambda serves before and after every
    // command.
    const auto bounds = [&picture] { return picture.GetSelection()->GetBoundingRect(); };

    m_form->Edit().SelectAllMIClick(nullptr);
    ASSERT_TRUE(picture.HasSelection());
    EXPECT_EQ(bounds(), GRect(0, 0, 160, 120));
    // Inverting a selection of the whole picture leaves nothing selected, which counts as having
    // no selection. Inverting that selects again.
    m_form->Edit().InvertMaskMIClick(nullptr);
    EXPECT_FALSE(picture.HasSelection());
    m_form->Edit().InvertMaskMIClick(nullptr);
    EXPECT_TRUE(picture.HasSelection());
    m_form->Edit().DelMaskMIClick(nullptr);
    EXPECT_FALSE(picture.HasSelection());

    // Without a selection the pixel commands ask nothing.
    RunWithPixelDialog(&EditCommands::MaskMaxItemClick, [](TVignetteDialog&) { return true; });
    EXPECT_EQ(m_dialogsSeen, 0);

    // The selection of the current object; none for the background.
    m_form->Edit().MaskOfObjItemClick(nullptr);
    EXPECT_FALSE(picture.HasSelection());
    BV::Object* object = AddObject(picture, GRect(40, 30, 100, 80), 5);
    m_form->Edit().MaskOfObjItemClick(nullptr);
    ASSERT_TRUE(picture.HasSelection());
    EXPECT_EQ(bounds(), GRect(40, 30, 100, 80));
    // The background becomes the current layer, but the selection taken from the object stays. Its
    // rectangle (40, 30, 100, 80) is where the cases below start.
    picture.SetCurrentLayer(0);
    (void)object;

    struct Case
    {
        const char* name;
        void (EditCommands::*command)(TObject*);
        int groupCaption;
        int title;
        int typed; // the value set in the dialog
        bool ok;
        GRect after;
    };
    // The cases build on each other, so their order matters. Reducing by 5 moves each side inwards
    // to (45, 35, 95, 75), growing that by 7 gives (38, 28, 102, 82), and the cancelled dialog has
    // to leave this last rectangle as it is.
    const Case cases[] = {
        {"reduce by 5 grows by -5", &EditCommands::MaskMinItemClick, 49264, 49722, 5, true,
         GRect(45, 35, 95, 75)},
        {"grow by 7", &EditCommands::MaskMaxItemClick, 49263, 49722, 7, true, GRect(38, 28, 102, 82)},
        {"cancel changes nothing", &EditCommands::MaskMaxItemClick, 49263, 49722, 20, false,
         GRect(38, 28, 102, 82)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string group, title;
        int start = -1, limited = -1;
        RunWithPixelDialog(c.command,
                           [&](TVignetteDialog& dialog)
                           {
                               group = dialog.GroupBox->GetCaption().c_str();
                               title = Str(dialog.GetCaption());
                               start = dialog.GetPixels();
                               // Far above the limit, to read back what the dialog makes of it.
                               // The case's own value is set afterwards, so the limit test does
                               // not reach the command.
                               dialog.SetPixels(1000);
                               limited = dialog.GetPixels();
                               dialog.SetPixels(c.typed);
                               return c.ok;
                           });
        EXPECT_EQ(m_dialogsSeen, 1);
        EXPECT_EQ(group, Str(LoadRStrGString(c.groupCaption)));
        EXPECT_EQ(title, Str(LoadRStrGString(c.title)));
        // Every dialog opens with 10, even after the case before it was confirmed with 5, so the
        // last value is not carried over.
        EXPECT_EQ(start, 10);
        EXPECT_EQ(limited, 99);
        EXPECT_EQ(bounds(), c.after);
    }

    // The vignette: "Around mask" in the dialog titled "Vignette", at most 63 pixels.
    std::string group, title;
    int limited = -1;
    const int steps = int(picture.GetTopModalSession()->GetUndoList().size());
    RunWithPixelDialog(&EditCommands::MaskVignetteItemClick,
                       [&](TVignetteDialog& dialog)
                       {
                           group = dialog.GroupBox->GetCaption().c_str();
                           title = Str(dialog.GetCaption());
                           dialog.SetPixels(1000);
                           limited = dialog.GetPixels();
                           dialog.SetPixels(4);
                           return true;
                       });
    EXPECT_EQ(group, "Around mask");
    EXPECT_EQ(title, "Vignette");
    EXPECT_EQ(limited, 63);
    // The whole vignette is a single undo step, however many pixels wide it is.
    EXPECT_EQ(int(picture.GetTopModalSession()->GetUndoList().size()), steps + 1);
    // A search from the back that may only match at position 0, so it tests the beginning of the
    // caption and leaves the action's name open.
    EXPECT_EQ(Str(EditCommands::GetUndoCaption(&picture)).rfind("Undo: ", 0), 0u);
}

TEST_F(EditCommandsTest, MasksAreSavedAndLoadedThroughTheirDialogs)
{
    TPicFrame* frame = Open("/pictures/beach.png", GPoint(160, 120));
    ASSERT_NE(frame, nullptr);
    BV::Picture& picture = *frame->GetPicture();
    ASSERT_TRUE(PictureCommands::SelectRectangle(picture, 0, GRect(20, 10, 90, 70), 0));

    // Each file dialog gets the path typed into its name field and OK.
    std::string typed;
    // The handler refers to the path variable and does not copy it, so changing the variable
    // before a command is enough to steer the next dialog. Returning no value lets the file dialog
    // run on and take the posted OK after the name has been set. Modal windows of another kind are
    // answered with Cancel.
    const win32::ScriptedAnswer previous = win32::SetScriptedAnswers(
        [&](HWND dialog, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            if (kind != win32::ModalKind::Dialog)
                return IDCANCEL;
            SetDlgItemTextA(dialog, edt1, typed.c_str());
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return std::nullopt;
        });
    const std::string folder = m_dir + "masks/";
    std::filesystem::create_directories(folder);
    typed = folder + "beach.hnm";
    m_form->Edit().MaskSaveItemClick(nullptr);
    EXPECT_TRUE(std::filesystem::exists(typed));
    EXPECT_EQ(Str(g_config.maskSaveDir), folder);
    EXPECT_TRUE(m_boxes.empty());

    // The selection is removed first, so the rectangle found after loading can only come from the
    // file.
    m_form->Edit().DelMaskMIClick(nullptr);
    ASSERT_FALSE(picture.HasSelection());
    m_form->Edit().MaskLoadItemClick(nullptr);
    // Loading and saving remember their folders in separate settings, so each is checked after its
    // own command.
    EXPECT_EQ(Str(g_config.maskLoadDir), folder);
    ASSERT_TRUE(picture.HasSelection());
    EXPECT_EQ(picture.GetSelection()->GetBoundingRect(), GRect(20, 10, 90, 70));

    // Nothing to save without a selection: the error, and the folder remembered all the same.
    m_form->Edit().DelMaskMIClick(nullptr);
    const std::string other = m_dir + "other/";
    std::filesystem::create_directories(other);
    typed = other + "empty.hnm";
    m_form->Edit().MaskSaveItemClick(nullptr);
    // The successful save and load added no message, so the single one here belongs to the save
    // without a selection.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], Str(LoadRStrGString(49494)));
    EXPECT_EQ(Str(g_config.maskSaveDir), other);
    win32::SetScriptedAnswers(previous);
}
