// The main window's tabbed browser panel with the picture and effect browsers: where it sits, the
// commands that show it on a tab, the sessions' rule over it, the picture browser following the
// picture windows, an effect started from its sample, a bitmap dropped on a picture's thumbnail and
// the tab kept in the settings.
#include "CommandStates.h"
#include "EffectCommandsFixture.h"
#include "FileCommands.h"
#include "PanelCommands.h"
#include "SavePicture.h"
#include "ToolBarCommands.h"
#include "WindowsMenu.h"

#include "Clipboard.h"
#include "FXBrowser.h"
#include "FxBrowserEffects.h"
#include "FxThumbBrowserItem.h"
#include "GDropSource.h"
#include "GDropSourceTypeHandler.h"
#include "GImageLoaderPNG.h"
#include "GcButton.h"
#include "GcFormContainer.h"
#include "GcIconPopupButton.h"
#include "GcStatusBar.h"
#include "GcUniBrowser.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "PicBrowser.h"
#include "PicThumbBrowserItem.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

class ThumbBrowsersTest : public effectstest::EffectCommandsFixture
{
  protected:
    void SetUp() override
    {
        EffectCommandsFixture::SetUp();
        m_scratch = testenv::MakeScratchDir("thumbs");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_scratch + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
        m_formServices.loader = m_loader.get();
    }
    void TearDown() override
    {
        EffectCommandsFixture::TearDown();
        Core::SetLoaderSrv(nullptr);
        m_loader.reset();
    }
    // A left click at the component's point, through the display.
    void ClickAt(GcComponent* component, const GPoint& point)
    {
        const GPoint screen = component->ClientToScreen(point);
        m_display->InjectMouseMove(screen.x, screen.y);
        m_display->InjectButton(screen.x, screen.y, 1, true);
        m_display->InjectButton(screen.x, screen.y, 1, false);
        Pump();
    }
    // A picture window of a w x h picture named after the file, active.
    BV::Picture* OpenNamed(int w, int h, const std::string& name)
    {
        auto* picture = new BV::Picture(GPoint(w, h));
        picture->GetLayer(0)->GetPixels(false)->Fill(0xFF2060A0u);
        picture->SetFileName(GFileName((m_scratch + name).c_str()));
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        EXPECT_NE(frame, nullptr);
        Pump();
        return frame ? frame->GetPicture() : nullptr;
    }
    TPicFrame* FrameOf(const BV::Picture* picture) const
    {
        for (SkinForm* form : m_form->FramePanel->GetFrames())
            if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture() == picture)
                return frame;
        return nullptr;
    }
    static std::string HintOf(const GcComponent* component)
    {
        return component->GetComponentPeer().GetWindow()->GetHint().c_str();
    }

    std::string m_scratch;
    std::unique_ptr<LoaderSrv> m_loader;
};

TEST_F(ThumbBrowsersTest, ThePanelSitsAboveTheStatusBarAndItsCommandsShowItOnTheirTab)
{
    TMainForm& form = MakeEffectsForm();
    GcUniBrowser* panel = form.UniBrowser;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), form.BottomColumn);
    EXPECT_EQ(panel->GetPicBrowser(), form.PicBrowserForm);
    EXPECT_EQ(panel->GetFxBrowser(), form.EffectBrowserForm);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetHeight(), GcUniBrowser::kPreferredHeight);
    EXPECT_EQ(panel->GetBoundsRect().bottom, form.StatusBar->GetTop());
    EXPECT_EQ(panel->GetActiveTab(), GcUniBrowser::kPicturesTab);
    // The build's samples: all 68 items, in index order.
    ASSERT_EQ(form.EffectBrowserForm->GetItems().size(), size_t(FxBrowserEffects::kCount));
    EXPECT_EQ(form.EffectBrowserForm->FindItem(67), form.EffectBrowserForm->GetItems().back().get());

    TMenuItem* effects = form.FindMenuItem("EffectBrowserTwMI");
    TMenuItem* pictures = form.FindMenuItem("PicBrowserTwMI");
    ASSERT_TRUE(effects && pictures);
    // The effect browser waits for a picture to work on.
    form.States().WindowsMIClick(nullptr);
    EXPECT_FALSE(effects->GetEnabled());
    EXPECT_FALSE(panel->GetEffectButton()->IsEnabled());
    EXPECT_TRUE(panel->GetPictureButton()->IsEnabled());
    OpenNamed(40, 30, "photo.png");
    const auto checks = [&]
    {
        form.States().WindowsMIClick(nullptr);
        return std::pair(pictures->GetChecked(), effects->GetChecked());
    };
    EXPECT_TRUE(effects->GetEnabled());
    EXPECT_TRUE(pictures->GetEnabled());
    EXPECT_EQ(checks(), std::pair(true, false));
    const auto stored = [&] { return Default()->GetControlVisible(40); };

    // Shown on the picture tab, the effect command keeps it shown and switches; again, it hides.
    effects->Click();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetActiveTab(), GcUniBrowser::kEffectsTab);
    EXPECT_TRUE(stored());
    EXPECT_EQ(checks(), std::pair(false, true));
    effects->Click();
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(stored());
    EXPECT_EQ(checks(), std::pair(false, false));
    // Hidden, the picture command shows it on the picture tab and stores it shown.
    pictures->Click();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetActiveTab(), GcUniBrowser::kPicturesTab);
    EXPECT_TRUE(stored());
    // The sessions' next answer is the user's choice.
    form.States().UpdateCommandStates(nullptr, false);
    EXPECT_TRUE(panel->IsVisible());

    // The dialog bar's browser button toggles it keeping the tab; the effects button's click shows
    // the effect browser.
    GcButton* toggle = form.ToolBars().UniBrowserButton;
    ASSERT_TRUE(toggle->IsEnabled());
    ClickAt(toggle, GPoint(5, 5));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(panel->GetActiveTab(), GcUniBrowser::kPicturesTab);
    ClickAt(toggle, GPoint(5, 5));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(stored());
    ClickAt(form.ToolBars().FxButton, GPoint(5, 5));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetActiveTab(), GcUniBrowser::kEffectsTab);
}

TEST_F(ThumbBrowsersTest, TheSessionsRuleThePanelAndItsTabButtons)
{
    TMainForm& form = MakeEffectsForm();
    GcUniBrowser* panel = form.UniBrowser;
    OpenNamed(40, 30, "photo.png");
    const struct
    {
        std::set<int> commands;
        std::set<int> controls;
        bool pictureTab, effectTab, panelEnabled, shown;
    } cases[] = {
        {{}, {}, true, true, true, true},     {{121}, {}, false, true, true, true},
        {{122}, {}, true, false, true, true}, {{40}, {}, true, true, false, true},
        {{}, {40}, true, true, true, false},
    };
    for (const auto& c : cases)
    {
        auto* session = new mainformtest::BlockingSession(c.commands, c.controls);
        ASSERT_TRUE(m_sessions.StartSession(session));
        form.States().UpdateCommandStates(nullptr, false);
        EXPECT_EQ(panel->GetPictureButton()->IsEnabled(), c.pictureTab);
        EXPECT_EQ(panel->GetEffectButton()->IsEnabled(), c.effectTab);
        EXPECT_EQ(panel->IsEnabled(), c.panelEnabled);
        EXPECT_EQ(panel->IsVisible(), c.shown);
        ASSERT_TRUE(m_sessions.EndSession(session));
        form.States().UpdateCommandStates(nullptr, false);
        EXPECT_TRUE(panel->IsVisible());
        EXPECT_TRUE(panel->GetPictureButton()->IsEnabled());
    }
}

TEST_F(ThumbBrowsersTest, ThePictureBrowserFollowsOpeningActivatingChangingSavingAndClosing)
{
    TMainForm& form = MakeEffectsForm();
    PicBrowser* browser = form.PicBrowserForm;
    ASSERT_TRUE(browser->GetItems().empty());
    BV::Picture* rose = OpenNamed(40, 30, "rose.png");
    BV::Picture* logo = OpenNamed(30, 40, "logo.png");
    ASSERT_EQ(browser->GetItems().size(), 2u);
    PicThumbBrowserItem* roseItem = browser->FindItem(rose);
    PicThumbBrowserItem* logoItem = browser->FindItem(logo);
    ASSERT_TRUE(roseItem && logoItem);
    EXPECT_EQ(browser->GetItems()[0].get(), roseItem);
    EXPECT_TRUE(logoItem->IsHighlighted());
    EXPECT_EQ(HintOf(roseItem), "rose.png");

    // Activating a window moves the highlight.
    form.FramePanel->SetActiveFrame(FrameOf(rose));
    Pump();
    EXPECT_TRUE(roseItem->IsHighlighted());
    EXPECT_FALSE(logoItem->IsHighlighted());
    // A release on an item brings its picture's window forward.
    ClickAt(logoItem, GPoint(30, 30));
    EXPECT_EQ(form.GetActivePicture(), logo);
    EXPECT_TRUE(logoItem->IsHighlighted());

    // A change: the picture is modified, the caption says so and the hint names the file in full.
    ASSERT_TRUE(PictureCommands::RotateLeft90(*rose));
    EXPECT_TRUE(rose->IsModified());
    EXPECT_EQ(std::string(roseItem->GetCaption().GetData()), "rose.png*");
    EXPECT_EQ(HintOf(roseItem), m_scratch + "rose.png");
    // Saved, the "*" goes.
    roseItem->SetHint("stale");
    ASSERT_EQ(SavePicture(form, rose, rose->GetFileName(), ImageFormatPNG, kSaveUnderName, true), kSaveDone);
    EXPECT_TRUE(std::filesystem::exists(m_scratch + "rose.png"));
    EXPECT_FALSE(rose->IsModified());
    EXPECT_EQ(std::string(roseItem->GetCaption().GetData()), "rose.png");
    EXPECT_EQ(HintOf(roseItem), m_scratch + "rose.png");

    // Closed, its item goes; the other keeps its place at the start.
    rose->SetModified(false);
    ASSERT_TRUE(FrameOf(rose)->CloseWindow());
    Pump();
    ASSERT_EQ(browser->GetItems().size(), 1u);
    EXPECT_EQ(browser->FindItem(logo), browser->GetItems()[0].get());
    EXPECT_EQ(browser->GetItems()[0]->GetPosition(), GPoint(5, 5));
}

TEST_F(ThumbBrowsersTest, AClickOnTheFifthSampleStartsThresholdAndTheFirstStartsNothing)
{
    TMainForm& form = MakeEffectsForm();
    BV::Picture* picture = OpenNamed(40, 30, "photo.png");
    form.UniBrowser->SetActiveTab(GcUniBrowser::kEffectsTab);
    Pump();
    FxThumbBrowserItem* original = form.EffectBrowserForm->FindItem(0);
    FxThumbBrowserItem* threshold = form.EffectBrowserForm->FindItem(5);
    ASSERT_TRUE(original && threshold);
    EXPECT_EQ(std::string(threshold->GetCaption().GetData()), "Threshold");
    ClickAt(original, GPoint(20, 20));
    EXPECT_EQ(TopEffectSession(picture), nullptr);
    ClickAt(threshold, GPoint(20, 20));
    const EffectModalSession* session = TopEffectSession(picture);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetEffectId(), 10);
    EXPECT_EQ(session->GetPreset(), 0);
    EXPECT_TRUE(Core::EndEffectSession(Core::EndDrop, false));
}

// A block of one format that a drag offers.
class SourceBlock : public GDropSourceTypeHandler
{
  public:
    explicit SourceBlock(GClipboardFormat key, HGLOBAL block) : m_key(key), m_block(block) {}
    ~SourceBlock() override { GlobalFree(m_block); }
    GClipboardFormat GetFormat() override { return m_key; }
    HGLOBAL GetData() override { return m_block; }

  private:
    GClipboardFormat m_key;
    HGLOBAL m_block;
};

TEST_F(ThumbBrowsersTest, ABitmapDroppedOnAPictureItemBecomesAnObjectCentredInThatPicture)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(RegisterClipboardFormatName(1, "Brovista Layer 1.0"));
    TMainForm& form = MakeEffectsForm();
    BV::Picture* target = OpenNamed(400, 300, "target.png");
    BV::Picture* other = OpenNamed(40, 30, "other.png");
    ASSERT_EQ(form.GetActivePicture(), other);
    PicThumbBrowserItem* targetItem = form.PicBrowserForm->FindItem(target);
    PicThumbBrowserItem* otherItem = form.PicBrowserForm->FindItem(other);
    ASSERT_TRUE(targetItem && otherItem);

    // A 200 x 100 green layer, as a bitmap and as the program's own block.
    BV::Picture source(GPoint(200, 100));
    source.GetLayer(0)->GetPixels()->Fill(0xFF00FF00u);
    const auto drag = [&](GcComponent* onto, GClipboardFormat key)
    {
        SourceBlock block(key, key == 1 ? Clipboard::MakeLayerBlock(&source)
                                        : Clipboard::MakeDib(source.GetLayer(0)));
        GDropSource dragged;
        ASSERT_TRUE(dragged.AddHandler(&block));
        const GPoint from = form.StatusBar->ClientToScreen(GPoint(5, 5));
        const GPoint to = onto->ClientToScreen(GPoint(30, 30));
        m_display->InjectButton(from.x, from.y, 1, true);
        Pump();
        m_display->InjectMouseMove(to.x, to.y);
        m_display->InjectButton(to.x, to.y, 1, false);
        DWORD effect = 0;
        dragged.DoDragDrop(effect);
        Pump();
    };
    drag(targetItem, kClipboardDib);
    ASSERT_EQ(target->GetLayerCount(), 2);
    EXPECT_EQ(target->GetLayer(1)->GetSize(), GPoint(200, 100));
    EXPECT_EQ(target->GetLayer(1)->GetPosition(), GPoint(100, 100));
    EXPECT_EQ(*target->GetLayer(1)->GetPixels()->GetPixelPtr(50, 50) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(form.GetActivePicture(), target) << "the picture's window becomes the active one";
    EXPECT_TRUE(target->CanUndo());
    // The program's own layer dropped on the item of the active picture adds nothing.
    drag(targetItem, 1);
    EXPECT_EQ(target->GetLayerCount(), 2);
    // On another picture's item it does, centred in that picture (kept inside it).
    drag(otherItem, 1);
    ASSERT_EQ(other->GetLayerCount(), 2);
    EXPECT_EQ(other->GetLayer(1)->GetPosition(), GPoint(0, 0));
    EXPECT_EQ(form.GetActivePicture(), other);
    for (BV::Picture* picture : {target, other})
        picture->SetModified(false);
    OleUninitialize();
}

TEST_F(ThumbBrowsersTest, TheTabIsWrittenAtExitAndShownAtTheNextStart)
{
    for (const auto& [tab, stored] :
         {std::pair(GcUniBrowser::kEffectsTab, 0), std::pair(GcUniBrowser::kPicturesTab, 1)})
    {
        TMainForm& form = MakeEffectsForm();
        form.UniBrowser->SetActiveTab(tab);
        form.Close();
        Pump();
        CloseForm();
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        EXPECT_EQ(ini->ReadInt("UniBrowser", "Tab", -1), stored);
        TMainForm& again = MakeEffectsForm();
        EXPECT_EQ(again.UniBrowser->GetActiveTab(), tab);
        CloseForm();
    }
}

} // namespace
