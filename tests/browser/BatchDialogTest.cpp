// The batch converter dialog and the parameters dialog on the headless display, with an effects
// menu shaped as the main window's: the action tree, adding and moving actions, the Start and
// Parameters buttons, a folder's files as inputs, scripts, and what the parameters dialog shows
// and stores.
#include "BatchAction.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "EffectsMenuModel.h"
#include "GFileName.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "LoaderSrv.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "TBatchDialog.h"
#include "TBatchParamsDialog.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TMenuItem.h"
#include "TRadioButton.h"
#include "TTrackBar.h"
#include "TTreeNode.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "TestEnv.h"
#include "msgbox.h"
#include "window.h"

#include <filesystem>
#include <memory>

namespace
{

// Gives each test a scratch folder, a loader, the library effects and a menu to build the dialog's
// tree from. Message boxes are recorded instead of shown. The base fixture supplies the host
// window and the display, so it is set up first and torn down last.
class BatchDialogTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        // Names are appended to this path directly, as in the next line, so it has to end with a
        // slash.
        m_dir = testenv::MakeScratchDir("batchdialog");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_dir + "ImportExport.ini").c_str()));
        // Answers each box with OK at once, as nobody is there to close one and the test would
        // wait for ever. The handler captures this, so it must not outlive the fixture.
        m_previousBox = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_boxes.push_back(text);
                return IDOK;
            });
        BuildMenu();
    }
    void TearDown() override
    {
        win32::SetMessageBoxHandler(m_previousBox);
        // Frees the menu while the base fixture is still up. Left to the member's destructor, it
        // would go after the base's TearDown.
        m_menu.reset();
        GuiFixture::TearDown();
    }

    // As the main window builds it: repeat item, separator, the basic effects, separator, one
    // submenu per category, separator, the plug-in submenu.
    void BuildMenu()
    {
        m_menu = std::make_unique<TMenuItem>(nullptr);
        auto add = [](TMenuItem* parent, const char* caption)
        {
            auto* item = new TMenuItem(parent);
            item->SetCaption(caption);
            parent->Add(item);
            return item;
        };
        // A std::function and not auto, because the lambda calls itself for submenus and an auto
        // variable cannot be used in its own initializer.
        std::function<void(TMenuItem*, const std::vector<EffectsMenuModel::Item>&)> fill =
            [&](TMenuItem* parent, const std::vector<EffectsMenuModel::Item>& items)
        {
            for (const EffectsMenuModel::Item& entry : items)
            {
                TMenuItem* item = add(
                    parent, entry.kind == EffectsMenuModel::Item::kSeparator ? "-" : entry.caption.GetData());
                // Entries other than submenus carry the effect id in their tag, which is how a
                // menu item leads back to its effect.
                if (entry.kind == EffectsMenuModel::Item::kSubmenu)
                    fill(item, entry.items);
                else
                    item->SetTag(entry.id);
            }
        };
        // Built from the same EffectSrv that the tests hand to the dialog, so the ids in the tags
        // are ones its CreateEffect knows.
        const EffectsMenuModel model(m_effects, m_effects.GetBuiltInEffects());
        fill(m_menu.get(), model.GetItems());
        // Inserted after the effects are filled in, so the repeat item takes index 0, its
        // separator index 1, and the effects move down to start at 2.
        m_menu->Insert(0, new TMenuItem(m_menu.get()));
        auto* line = new TMenuItem(m_menu.get());
        line->SetCaption("-");
        m_menu->Insert(1, line);
        // The third separator at the top level: the first was inserted at index 1, the second
        // comes from the model between the basic effects and the categories.
        add(m_menu.get(), "-");
        // The item below is tagged 23, an effect that has a table and is offered elsewhere in the
        // tree. It must therefore be left out for its place in the menu, not for its effect.
        TMenuItem* plugins = add(m_menu.get(), "Plug-in filter");
        // A plug-in submenu after the third separator is never offered.
        add(plugins, "Some plug-in")->SetTag(23);
    }

    std::string m_dir;
    std::unique_ptr<LoaderSrv> m_loader;
    EffectSrv m_effects{GetLibraryEffects()};
    std::unique_ptr<TMenuItem> m_menu;
    // Texts of the message boxes in the order they were raised; an empty list means no error was
    // reported.
    std::vector<std::string> m_boxes;
    win32::MessageBoxHandler m_previousBox;
};

// Searches the nodes of all levels in tree order and returns the first whose text matches exactly,
// or null if there is none.
TTreeNode* FindNode(TTreeView& tree, const std::string& text)
{
    for (int i = 0; i < tree.GetItems()->GetCount(); ++i)
        if (std::string(tree.GetItems()->GetItem(i)->GetText().c_str()) == text)
            return tree.GetItems()->GetItem(i);
    return nullptr;
}

TEST_F(BatchDialogTest, TheTreeOffersThePictureActionsAndTheEffectsWithTables)
{
    TBatchDialog dialog(m_host.get(), *m_loader, m_effects, m_menu.get());
    TTreeNodes* nodes = dialog.ActionTree->GetItems();
    TTreeNode* image = nodes->GetFirstNode();
    ASSERT_TRUE(image);
    EXPECT_STREQ(image->GetText().c_str(), "Image");
    ASSERT_EQ(image->GetCount(), 5);
    const char* actions[] = {"Scale", "Rotate", "Change page size", "Horizontal mirroring",
                             "Vertical mirroring"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(image->GetItem(i)->GetText().c_str(), actions[i]);
    EXPECT_EQ(dialog.ActionTree->GetSelected(), image->GetItem(0)) << "Scale is selected";
    // Every effect node is an effect with a table; the plug-in submenu is not there.
    int effects = 0;
    std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
    bool noiseFound = false;
    for (int i = 0; i < nodes->GetCount(); ++i)
    {
        TTreeNode* node = nodes->GetItem(i);
        // The tree has two levels: categories at 0, actions at 1.
        EXPECT_LE(node->GetLevel(), 1);
        if (node->GetLevel() == 0)
        {
            EXPECT_GT(node->GetCount(), 0) << "an empty category stays out";
            continue;
        }
        EXPECT_NE(std::string(node->GetText().c_str()), "Some plug-in");
        // The data of an action node is the template record that AddAction copies from. Category
        // nodes were skipped above.
        const auto* action = static_cast<const BatchAction*>(node->GetData());
        ASSERT_TRUE(action);
        if (action->GetKind() != BatchAction::kEffect)
            continue;
        ++effects;
        std::unique_ptr<Effect> effect(m_effects.CreateEffect(action->GetEffectId(), false, -1));
        ASSERT_TRUE(effect);
        ASSERT_TRUE(effect->GetParamDescriptors());
        // The template must be laid out as the effect's own table. For effect 23 that is 248
        // bytes: a header of 16, two integer descriptors of 80 and a switch of 72.
        EXPECT_EQ(effect->GetParamDescriptors()->GetSize(), action->GetSize());
        noiseFound |= action->GetEffectId() == 23;
    }
    // Guards the loop above, which would pass without checking anything if the tree held no
    // effects.
    EXPECT_GT(effects, 20);
    EXPECT_TRUE(noiseFound);
    // There are no inputs, no destination and no actions yet, so there is nothing to start and
    // nothing to set parameters for.
    EXPECT_FALSE(dialog.StartButton->IsEnabled());
    EXPECT_FALSE(dialog.ParametersButton->IsEnabled());
    dialog.Show();
    // Messages are pumped before and after the forced update so that the window is painted when
    // its pixels are read. No expectation rests on the saved picture.
    Pump();
    UpdateWindow(dialog.GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(dialog.GetHandle()), "batch-dialog");
    dialog.Hide();
}

TEST_F(BatchDialogTest, InputsActionsButtonsAndScripts)
{
    const std::string in = m_dir + "in/";
    std::filesystem::create_directories(in + "sub");
    for (const char* name : {"a.jpg", "b.txt", "c.png"})
        ASSERT_TRUE(testenv::WriteFile(in + name, "x"));
    TBatchDialog dialog(m_host.get(), *m_loader, m_effects, m_menu.get());
    dialog.AddFolder(in.c_str());
    ASSERT_EQ(dialog.GetInputCount(), 3) << "every file, pictures or not, no subfolder";
    EXPECT_FALSE(dialog.StartButton->IsEnabled()) << "no destination yet";
    // The change handler is called by hand to have the buttons updated. The folder "out" is never
    // created, so Start depends on a destination being given, not on its existence.
    dialog.DestDirBox->SetText((m_dir + "out").c_str());
    dialog.onDstDirChange(nullptr);
    EXPECT_TRUE(dialog.StartButton->IsEnabled()) << "no actions are needed";

    TTreeNode* scale = FindNode(*dialog.ActionTree, "Scale");
    std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
    TTreeNode* noiseNode = FindNode(*dialog.ActionTree, noise->GetDisplayName().GetData());
    ASSERT_TRUE(scale && noiseNode);
    dialog.AddAction(scale);
    dialog.AddAction(noiseNode);
    dialog.AddAction(noiseNode);
    dialog.AddAction(dialog.ActionTree->GetItems()->GetFirstNode()); // a category: nothing
    ASSERT_EQ(dialog.GetActions().size(), 3u);
    // The list is now Scale, noise, noise, and the action added last is selected. That is why Up
    // is enabled and Down is not.
    EXPECT_EQ(dialog.ActionListBox->GetItemIndex(), 2);
    EXPECT_TRUE(dialog.ParametersButton->IsEnabled());
    EXPECT_TRUE(dialog.UpButton->IsEnabled());
    EXPECT_FALSE(dialog.DownButton->IsEnabled());
    // The two noise actions are independent of each other and of the template.
    const auto d = dialog.GetActions()[2]->GetDescriptors();
    // Marks the last action with a value of its own, so it can be told from its twin after moving,
    // saving and loading.
    dialog.GetActions()[2]->SetValue(d[0], 11);
    EXPECT_NE(dialog.GetActions()[1]->GetValue(dialog.GetActions()[1]->GetDescriptors()[0]), 11);
    // The marked action climbs from index 2 to 0: Scale, noise, marked becomes Scale, marked,
    // noise and then marked, Scale, noise.
    dialog.UpButtonClick(nullptr);
    dialog.UpButtonClick(nullptr);
    EXPECT_EQ(dialog.ActionListBox->GetItemIndex(), 0) << "the selection follows the moved action";
    EXPECT_EQ(dialog.GetActions()[0]->GetValue(dialog.GetActions()[0]->GetDescriptors()[0]), 11);
    EXPECT_EQ(dialog.GetActionNames()[1], GString("Scale"));

    // A script saved as jobs.txt is written as jobs.hnb, and loads back the same actions.
    dialog.SaveScript((m_dir + "jobs.txt").c_str());
    ASSERT_TRUE(std::filesystem::exists(m_dir + "jobs.hnb"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "jobs.txt"));
    // A copy, since the reset below empties the dialog's own list.
    const std::vector<GString> names = dialog.GetActionNames();
    dialog.ResetActionsClick(nullptr);
    EXPECT_TRUE(dialog.GetActions().empty());
    EXPECT_FALSE(dialog.SaveScriptButton->IsEnabled());
    dialog.LoadScript((m_dir + "jobs.hnb").c_str());
    EXPECT_EQ(dialog.GetActionNames(), names);
    ASSERT_EQ(dialog.GetActions().size(), 3u);
    // The names alone would also match freshly made actions; the 11 shows that the parameter
    // values went through the file.
    EXPECT_EQ(dialog.GetActions()[0]->GetValue(dialog.GetActions()[0]->GetDescriptors()[0]), 11);
    EXPECT_TRUE(m_boxes.empty());
    // A file that is no script: the list stays; a cut one: the records before stay.
    ASSERT_TRUE(testenv::WriteFile(m_dir + "foreign.hnb", "GIF89a"));
    dialog.LoadScript((m_dir + "foreign.hnb").c_str());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("script"), std::string::npos) << m_boxes[0];
    EXPECT_EQ(dialog.GetActions().size(), 3u);
    const std::string whole = testenv::ReadFile(m_dir + "jobs.hnb");
    // Keeps the 8 bytes before the first record, that whole record of 248 (the marked noise
    // action, now first) and 10 of the 52 bytes of the Scale record. One action can be read before
    // the error.
    ASSERT_TRUE(testenv::WriteFile(m_dir + "cut.hnb", whole.substr(0, 8 + 248 + 10)));
    dialog.LoadScript((m_dir + "cut.hnb").c_str());
    EXPECT_EQ(m_boxes.back(), "Error while reading");
    // The three actions from before are gone: unlike the foreign file, a script that breaks off
    // midway does replace the list.
    EXPECT_EQ(dialog.GetActions().size(), 1u);

    dialog.RemoveInputsClick(nullptr); // nothing selected
    EXPECT_EQ(dialog.GetInputCount(), 3);
    dialog.InputList->SetSelected(1, true);
    dialog.RemoveInputsClick(nullptr);
    EXPECT_EQ(dialog.GetInputCount(), 2);
    dialog.RemoveAllInputsClick(nullptr);
    // The destination is still set, so it is the empty input list that disables Start.
    EXPECT_FALSE(dialog.StartButton->IsEnabled());
}

TEST_F(BatchDialogTest, TheParametersDialogShowsAndStoresTheRecord)
{
    std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
    // The record starts with the values of the effect's table, so the 50 and the checked box
    // expected below are the effect's own defaults.
    auto fx = BatchAction::MakeEffect(*noise->GetParamDescriptors());
    fx->SetMixOp(5);
    fx->SetTransparency(30);
    {
        TBatchParamsDialog dialog(m_host.get());
        // The dialog works on the caller's record without owning it, so the record has to outlive
        // the dialog. It is read again after this block.
        dialog.SetAction(fx.get());
        dialog.SetCaption(noise->GetDisplayName());
        // FormShow fills the controls from the record, so SetAction has to come first.
        dialog.FormShow(nullptr);
        EXPECT_EQ(dialog.FModeBox->GetItemIndex(), 5);
        EXPECT_EQ(dialog.FTransBar->GetPosition(), 30);
        EXPECT_TRUE(dialog.Rows[0].bar->GetVisible());
        EXPECT_STREQ(dialog.Rows[0].label->GetCaption().c_str(), "Strength:");
        EXPECT_EQ(dialog.Rows[0].bar->GetPosition(), 50);
        // A row shows a bar for an integer and a check box for a switch. The effect's three
        // descriptors take rows 0 to 2, so row 3 stays hidden.
        EXPECT_TRUE(dialog.Rows[2].box->GetVisible());
        EXPECT_TRUE(dialog.Rows[2].box->GetChecked());
        EXPECT_FALSE(dialog.Rows[3].bar->GetVisible());
        dialog.Show();
        Pump();
        UpdateWindow(dialog.GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(dialog.GetHandle()), "batch-params-effect");
        dialog.Rows[0].bar->SetPosition(12);
        EXPECT_EQ(dialog.Rows[0].edit->GetPosition(), 12) << "the edit follows the bar";
        dialog.Rows[2].box->SetChecked(false);
        dialog.FModeBox->SetItemIndex(2);
        // The result must be set before FormClose, which looks at it to decide whether the
        // controls are written back to the record.
        dialog.SetModalResult(mrOk);
        dialog.FormClose(nullptr);
        dialog.Hide();
    }
    const auto d = fx->GetDescriptors();
    EXPECT_EQ(fx->GetValue(d[0]), 12);
    EXPECT_EQ(fx->GetValue(d[2]), 0);
    EXPECT_EQ(fx->GetMixOp(), 2);
    // The transparency was not touched in the dialog, so it must come back as the 30 it was loaded
    // with.
    EXPECT_EQ(fx->GetTransparency(), 30);

    // A scale record with all fields 0 shows empty edits and stores 0 again; typed values are
    // clamped.
    auto scale = BatchAction::MakeScale();
    {
        TBatchParamsDialog dialog(m_host.get());
        dialog.SetAction(scale.get());
        dialog.FormShow(nullptr);
        EXPECT_STREQ(dialog.Scale.widthPixels->GetText().c_str(), "");
        EXPECT_TRUE(dialog.Scale.pixelRadio->GetChecked());
        // The record is in pixel mode, so the edits for percent are disabled.
        EXPECT_FALSE(dialog.Scale.widthPercent->GetEnabled());
        EXPECT_EQ(dialog.SInterpBox->GetItemIndex(), 1);
        dialog.Show();
        Pump();
        UpdateWindow(dialog.GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(dialog.GetHandle()), "batch-params-scale");
        // One value above the range and one that is no number: they are stored as 32000, the
        // largest size allowed, and as 0, which means not given.
        dialog.Scale.widthPixels->SetText("99999");
        dialog.Scale.heightPixels->SetText("abc");
        // Both boxes are set from code to reach a state the dialog does not allow. The handler of
        // the box clicked last then clears the other one.
        dialog.SSizeUBox->SetChecked(true);
        dialog.SSizeDBox->SetChecked(true);
        dialog.SSizeDBoxClick(nullptr);
        EXPECT_FALSE(dialog.SSizeUBox->GetChecked()) << "the two limits exclude each other";
        dialog.SetModalResult(mrOk);
        dialog.FormClose(nullptr);
        dialog.Hide();
    }
    EXPECT_EQ(scale->GetInt(BatchAction::kWidthPixels), 32000);
    EXPECT_EQ(scale->GetInt(BatchAction::kHeightPixels), 0);
    EXPECT_EQ(scale->GetInt(BatchAction::kNoReduce), 1);
    EXPECT_EQ(scale->GetInt(BatchAction::kNoEnlarge), 0);

    // Cancel leaves the record as it was.
    auto rotate = BatchAction::MakeRotate();
    TBatchParamsDialog dialog(m_host.get());
    dialog.SetAction(rotate.get());
    dialog.FormShow(nullptr);
    dialog.RotBar->SetPosition(45);
    // The same steps as for OK except for the result, so the angle must stay 0 although the bar
    // stands at 45.
    dialog.SetModalResult(mrCancel);
    dialog.FormClose(nullptr);
    EXPECT_EQ(rotate->GetInt(BatchAction::kAngle), 0);
}

} // namespace

namespace
{

TEST_F(BatchDialogTest, TheSettingsRememberTheChoicesAndTheRecentFolders)
{
    // Moves the user data folder into the scratch folder, so the test neither reads nor changes
    // real settings. It has to be in place before the ini file is first opened.
    testenv::ScopedEnv data("XDG_DATA_HOME", (m_dir + "data").c_str());
    const std::string a = m_dir + "a", fresh = m_dir + "new";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(fresh);
    // Made by the Core at start.
    std::filesystem::create_directories(GetUserDataFolder().GetData());
    {
        // The block ends this ini object before the dialog is made, so the dialog finds the
        // finished settings.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini);
        ini->WriteString("BatchConverter", "DestDir1", a.c_str());
        ini->WriteString("BatchConverter", "DestDir2", fresh.c_str());
        // This folder does not exist, yet it is still offered as the third entry and must survive
        // the rewriting below.
        ini->WriteString("BatchConverter", "DestDir3", "/kept/as/it/was");
        ini->WriteBool("BatchConverter", "OverwritePrompt", true);
    }
    // The constructor reads the settings, so the checks can follow without showing the dialog.
    TBatchDialog dialog(m_host.get(), *m_loader, m_effects, m_menu.get());
    EXPECT_TRUE(dialog.OverwriteBox->GetChecked());
    EXPECT_EQ(dialog.DestDirBox->GetItems()->GetCount(), 3);
    EXPECT_STREQ(dialog.DestDirBox->GetText().c_str(), a.c_str()) << "the first recent folder";
    dialog.DestDirBox->SetText(fresh.c_str());
    dialog.OverwriteBox->SetChecked(false);
    // The chosen folder moves to the front and is not listed twice: a, new, kept becomes new, a,
    // kept.
    dialog.WriteSettings();
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    EXPECT_EQ(std::string(ini->ReadString("BatchConverter", "DestDir1", "").GetData()), fresh);
    EXPECT_EQ(std::string(ini->ReadString("BatchConverter", "DestDir2", "").GetData()), a);
    EXPECT_EQ(std::string(ini->ReadString("BatchConverter", "DestDir3", "").GetData()), "/kept/as/it/was");
    // The default passed is true, so a false can come only from the stored value.
    EXPECT_FALSE(ini->ReadBool("BatchConverter", "OverwritePrompt", true));
    // A destination that is no folder changes no recent folder.
    dialog.DestDirBox->SetText((m_dir + "missing").c_str());
    dialog.WriteSettings();
    // Opened afresh, so the check sees what the second WriteSettings left in the file and not
    // values read earlier.
    std::unique_ptr<GIniFile> again(OpenUserIni());
    EXPECT_EQ(std::string(again->ReadString("BatchConverter", "DestDir1", "").GetData()), fresh);
}

} // namespace
