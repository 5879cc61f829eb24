// The undo and redo buttons' history lists: the newest ten actions of the active picture, newest
// first; a chosen entry takes that many steps, fewer when the history runs out first.
#include "EditCommands.h"
#include "FileCommands.h"
#include "MainFormFixture.h"

#include "GcIconPopupButton.h"
#include "GcItemPopupButtonPanel.h"
#include "PictureAction.h"
#include "PixelMemory.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives the undo and redo lists through a real main window. A picture is given numbered actions
// that change nothing, a list is opened, an entry is selected by its index, and the names of the
// picture's next undo and redo then show where its history stands. Because each name carries its
// step number, comparing one string tells how many steps were taken. A button's panel is fetched
// only after OpenPanel, and the tear-down hides a panel that a failed test left open.
std::string Str(const GString& text)
{
    // A std::string must not be built from a null pointer, so text without data becomes an empty
    // string.
    return text.GetData() ? text.GetData() : "";
}

// A named action that changes nothing.
class NamedStep : public PictureAction
{
  public:
    NamedStep(BV::Picture* picture, std::string name) : PictureAction(picture), m_name(std::move(name)) {}
    GString GetName() const override { return GString(m_name.c_str()); }
    // Prepare, Toggle and Apply all report success without touching the picture, so a test moves
    // through the history while the content stays the same.
    bool Prepare() override { return true; }
    bool Toggle() override { return true; }
    bool Apply(bool) override { return true; }
    OperationTargetRects GetTargetRects() const override { return OperationTargetRects(); }
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

  private:
    std::string m_name;
};

class UndoHistoryTest : public mainformtest::MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        testenv::UsePixelMemory();
        MakeForm(10, 10, 800, 560);
        m_form->Show();
        Pump();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT skips its own Hide. The panel is null for a button
        // whose list was not opened.
        for (GcIconPopupButton* button : {m_form->ToolBars().UndoButton, m_form->ToolBars().RedoButton})
            if (button && button->GetPanel())
                button->GetPanel()->Hide();
        if (m_form->FramePanel)
            for (SkinForm* form : m_form->FramePanel->GetFrames())
                if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture())
                    frame->GetPicture()->SetModified(false);
        // The base tear-down comes last because the loops above still need the form, its buttons
        // and its frames.
        MainFormFixture::TearDown();
    }
    // A picture in a window of its own, active, with the named steps done.
    BV::Picture* OpenPictureWithSteps(const std::string& prefix, int count)
    {
        TPicFrame* frame = m_form->Files().OpenPictureWindow(new BV::Picture(GPoint(16, 12)));
        // ASSERT_NE works only in functions returning void, so this records the failure and
        // returns null for the caller to assert on.
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        BV::Picture* picture = frame->GetPicture();
        // Counting starts at 1, so the number in a name is its place in the history: "Step " with
        // 14 ends at "Step 14", the newest.
        for (int i = 1; i <= count; ++i)
            EXPECT_TRUE(picture->Execute(new NamedStep(picture, prefix + std::to_string(i))));
        return picture;
    }
    // Reads the items as they stand without opening the list, so it also shows contents left from
    // an earlier opening.
    static std::vector<std::string> Entries(GcIconPopupButton* button)
    {
        std::vector<std::string> texts;
        for (const IPBItem& item : button->GetItems())
        {
            texts.push_back(Str(item.text));
            // History entries have neither image nor hint.
            EXPECT_TRUE(item.iconName.IsEmpty());
            EXPECT_TRUE(item.hint.IsEmpty());
        }
        return texts;
    }
    // Opens the button's list and chooses the entry, as the user does.
    static void Choose(GcIconPopupButton* button, int entry)
    {
        button->OpenPanel();
        // The index counts from zero, so entry n asks for n + 1 steps.
        button->GetPanel()->ItemSelected(entry);
        button->GetPanel()->Hide();
    }
};

TEST_F(UndoHistoryTest, FourteenActionsListTheTenNewestAndTheThirdUndoesThree)
{
    BV::Picture* picture = OpenPictureWithSteps("Step ", 14);
    ASSERT_NE(picture, nullptr);
    m_form->ToolBars().UndoButton->OpenPanel();
    EXPECT_EQ(Entries(m_form->ToolBars().UndoButton),
              (std::vector<std::string>{"Step 14", "Step 13", "Step 12", "Step 11", "Step 10", "Step 9",
                                        "Step 8", "Step 7", "Step 6", "Step 5"}));
    // Index 2 is "Step 12": steps 14, 13 and 12 are undone, which leaves "Step 11" as the next to
    // undo.
    m_form->ToolBars().UndoButton->GetPanel()->ItemSelected(2);
    m_form->ToolBars().UndoButton->GetPanel()->Hide();
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 11");

    m_form->ToolBars().RedoButton->OpenPanel();
    // The redo list begins with the step undone last, so its numbers rise where those of the undo
    // list fall.
    EXPECT_EQ(Entries(m_form->ToolBars().RedoButton),
              (std::vector<std::string>{"Step 12", "Step 13", "Step 14"}));
    // Index 1 redoes "Step 12" and "Step 13" and leaves "Step 14" waiting.
    m_form->ToolBars().RedoButton->GetPanel()->ItemSelected(1);
    m_form->ToolBars().RedoButton->GetPanel()->Hide();
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 13");
    EXPECT_EQ(Str(picture->GetRedoName()), "Step 14");

    // The newest entry takes exactly one step, as the button's click does.
    Choose(m_form->ToolBars().UndoButton, 0);
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 12");
    m_form->Edit().UndoItemClick(nullptr);
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 11");
    m_form->Edit().RedoItemClick(nullptr);
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 12");
}

TEST_F(UndoHistoryTest, AnEntryChosenAfterTheListBecameShorterStopsWhereTheHistoryEnds)
{
    BV::Picture* first = OpenPictureWithSteps("A", 12);
    ASSERT_NE(first, nullptr);
    m_form->ToolBars().UndoButton->OpenPanel();
    ASSERT_EQ(m_form->ToolBars().UndoButton->GetItems().size(), 10u);

    // Another picture with two steps becomes active while the first one's list is open.
    BV::Picture* second = OpenPictureWithSteps("B", 2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(m_form->GetActivePicture(), second);
    // Index 6 was "A6" in the open list and asks for seven steps. They go to the picture active at
    // the time of choosing, which has only two.
    m_form->ToolBars().UndoButton->GetPanel()->ItemSelected(6);
    m_form->ToolBars().UndoButton->GetPanel()->Hide();
    EXPECT_FALSE(second->CanUndo()) << "both steps undone, then the run stopped";
    EXPECT_EQ(Str(second->GetRedoName()), "B1");
    EXPECT_EQ(Str(first->GetUndoName()), "A12") << "the other picture is left alone";

    // Opening the list again fills it from the second picture, so index 1 redoes "B1" and then
    // "B2".
    Choose(m_form->ToolBars().RedoButton, 1);
    EXPECT_EQ(Str(second->GetUndoName()), "B2");
    EXPECT_FALSE(second->CanRedo());
}

TEST_F(UndoHistoryTest, WithoutAPictureTheListIsNotRebuilt)
{
    BV::Picture* picture = OpenPictureWithSteps("Step ", 3);
    ASSERT_NE(picture, nullptr);
    m_form->ToolBars().UndoButton->OpenPanel();
    m_form->ToolBars().UndoButton->GetPanel()->Hide();
    const std::vector<std::string> before = Entries(m_form->ToolBars().UndoButton);
    ASSERT_EQ(before, (std::vector<std::string>{"Step 3", "Step 2", "Step 1"}));

    m_form->SetActivePicture(nullptr);
    // Called directly with no active picture, the fill must leave the three earlier entries in
    // place rather than empty the list.
    m_form->Edit().FillUndoHistory(m_form->ToolBars().UndoButton);
    m_form->Edit().FillRedoHistory(m_form->ToolBars().RedoButton);
    EXPECT_EQ(Entries(m_form->ToolBars().UndoButton), before);
    // Its entries take no step without a picture.
    m_form->ToolBars().UndoButton->OpenPanel();
    // With the picture active, index 1 would undo two steps and leave "Step 1" as the next to
    // undo.
    m_form->ToolBars().UndoButton->GetPanel()->ItemSelected(1);
    m_form->ToolBars().UndoButton->GetPanel()->Hide();
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 3");
}

} // namespace
