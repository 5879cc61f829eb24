// The shadow dialog: its first values, the direction edit and dial in step, previews that leave
// no trace, and OK adding the shadow the dialog shows as one undoable step below the object.
#include "TShadowDialog.h"
#include "PictureMenuCommands.h"

#include "GcNumEdit.h"
#include "ObjectDialogsFixture.h"
#include "Png.h"
#include "TDirectionControl.h"
#include "windows.h"

#include <string>

namespace
{

// The tests start with two layers, the background at 0 and the object at 1. A shadow takes place 1
// and moves the object up to 2, which is why they look at these indexes and at a count of 3.
class TShadowDialogTest : public apptest::ObjectDialogsFixture
{
  protected:
    void SetUp() override
    {
        ObjectDialogsFixture::SetUp();
        m_frame = Open(GPoint(200, 150));
        ASSERT_NE(m_frame, nullptr);
        m_picture = m_frame->GetPicture();
        // The object is 60 x 60 pixels and is the current one afterwards, as the shadow command
        // needs. Adding it leaves no undo step, so the steps counted later belong to the shadow
        // alone.
        m_object = AddObject(*m_picture, GRect(40, 30, 100, 90), 2);
    }
    // Runs the shadow command; the script gets the dialog once it shows.
    void RunShadow(const std::function<void(TShadowDialog*)>& script)
    {
        // WhileModal returns how many dialogs it met. Expecting 1 catches a command that shows
        // none, in which case the script and all its checks would silently not run.
        EXPECT_EQ(WhileModal([this] { m_form->PictureMenu().ObjShadowItemClick(nullptr); },
                             [&](TCustomForm* form)
                             {
                                 auto* dialog = dynamic_cast<TShadowDialog*>(form);
                                 ASSERT_NE(dialog, nullptr);
                                 script(dialog);
                             }),
                  1);
    }
    // Setting the value is followed by raising the change event, so that the dialog reacts as it
    // does to typing.
    static void Type(GcNumEdit& edit, int value)
    {
        edit.SetValue(value);
        edit.FireChange();
    }

    // Plain pointers filled by SetUp for each test; the tests do not delete what they point to.
    TPicFrame* m_frame = nullptr;
    BV::Picture* m_picture = nullptr;
    BV::Object* m_object = nullptr;
};

TEST_F(TShadowDialogTest, OpensWithTheDefaultsAndKeepsDirectionAndDialInStep)
{
    RunShadow(
        [this](TShadowDialog* dialog)
        {
            EXPECT_EQ(dialog->DirEdit->GetIntValue(), 135);
            // The dial holds hundredths of a degree, the edit whole degrees: 135 there is 13500
            // here.
            EXPECT_EQ(dialog->Direction->GetDirection(), 13500);
            EXPECT_EQ(dialog->DistanceEdit->GetIntValue(), 15);
            EXPECT_EQ(dialog->TransparencyEdit->GetIntValue(), 25);
            EXPECT_EQ(dialog->SmoothEdit->GetIntValue(), 12);
            EXPECT_EQ(dialog->GetShadowColor(), 0u);
            Type(*dialog->DirEdit, 90);
            EXPECT_EQ(dialog->Direction->GetDirection(), 9000);
            // 270.5 degrees on the dial show as 270 in the edit, which has no place for the half
            // degree.
            dialog->Direction->SetDirection(27050);
            dialog->DirectionChange();
            EXPECT_EQ(dialog->DirEdit->GetIntValue(), 270);
            if (const char* shots = std::getenv("BROVISTA_SHOTS"))
            {
                // The direction goes back to its first value, so that the pictures show the dialog
                // with its defaults.
                Type(*dialog->DirEdit, 135);
                dialog->PreviewClick(nullptr);
                Pump();
                EXPECT_TRUE(display::SavePng(win32::ReadWindowPixels(dialog->GetHandle()),
                                             std::string(shots) + "/shadow-dialog.png",
                                             display::PngAlpha::Opaque));
                EXPECT_TRUE(display::SavePng(win32::ReadWindowPixels(m_frame->GetHandle()),
                                             std::string(shots) + "/shadow-preview.png",
                                             display::PngAlpha::Opaque));
            }
            // The script must close the dialog, or the command that opened it would not return.
            dialog->CancelClick(nullptr);
        });
}

TEST_F(TShadowDialogTest, PreviewTwiceThenOkGivesOneShadowBelowTheObjectAsOneStep)
{
    RunShadow(
        [this](TShadowDialog* dialog)
        {
            dialog->PreviewClick(nullptr);
            // The second preview has to replace the first; if it were added beside it, the count
            // below would be 4.
            dialog->PreviewClick(nullptr);
            // The preview lies in the picture, once, right below the object.
            EXPECT_EQ(m_picture->GetLayerCount(), 3);
            EXPECT_EQ(m_picture->GetLayer(1), dialog->GetPreviewShadow());
            // The preview must not become the current object, since the shadow is made from the
            // object the user chose.
            EXPECT_EQ(m_picture->GetCurrentObject(), m_object);
            dialog->OkClick(nullptr);
        });
    // An ASSERT, because the lines below read layers that exist only with this count.
    ASSERT_EQ(m_picture->GetLayerCount(), 3);
    EXPECT_EQ(m_picture->GetLayer(2), m_object);
    const BV::Layer* shadow = m_picture->GetLayer(1);
    EXPECT_EQ(shadow->GetTransparency(), 25);
    // One step means that neither of the two previews left a step of its own in the undo list.
    EXPECT_EQ(UndoAll(*m_picture), 1);
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(m_picture->GetLayer(1), m_object);
}

TEST_F(TShadowDialogTest, OkAppliesTheValuesShownNotThoseOfTheLastPreview)
{
    RunShadow(
        [](TShadowDialog* dialog)
        {
            dialog->PreviewClick(nullptr);
            dialog->PreviewClick(nullptr);
            // The previews above were made with 25, 15 and 135. These values are changed
            // afterwards without another preview, so OK has to work from the edits.
            Type(*dialog->TransparencyEdit, 60);
            Type(*dialog->DistanceEdit, 30);
            Type(*dialog->DirEdit, 90);
            dialog->OkClick(nullptr);
        });
    ASSERT_EQ(m_picture->GetLayerCount(), 3);
    const BV::Layer* shadow = m_picture->GetLayer(1);
    EXPECT_EQ(shadow->GetTransparency(), 60);
    // The same values made into a shadow directly land at the same place.
    std::unique_ptr<BV::Object> expected(m_picture->MakeShadowObject(m_object, 30, 90, 60, 0, 12));
    // The arguments follow the dialog: distance 30, direction 90, transparency 60, colour 0 and
    // the default smoothing of 12. The result is not put into the picture, so the unique_ptr
    // deletes it.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(shadow->GetPosition(), expected->GetPosition());
    EXPECT_EQ(shadow->GetSize(), expected->GetSize());
    EXPECT_EQ(UndoAll(*m_picture), 1);
}

TEST_F(TShadowDialogTest, OkWithoutPreviewAddsAShadowAndCancelAfterPreviewLeavesNoTrace)
{
    RunShadow([](TShadowDialog* dialog) { dialog->OkClick(nullptr); });
    EXPECT_EQ(m_picture->GetLayerCount(), 3);
    // The undo also brings the picture back to two layers, so the second run starts from the same
    // state as the first.
    EXPECT_EQ(UndoAll(*m_picture), 1);

    RunShadow(
        [](TShadowDialog* dialog)
        {
            dialog->PreviewClick(nullptr);
            dialog->CancelClick(nullptr);
        });
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(m_picture->GetLayer(1), m_object);
    // A preview must disappear without being recorded; here the undo list was emptied before, so
    // even one leftover step would show.
    EXPECT_FALSE(m_picture->CanUndo());
}

TEST_F(TShadowDialogTest, NoDialogWithoutACurrentObject)
{
    // Layer 0 is the background, so no object is current once it is chosen.
    ASSERT_TRUE(m_picture->SetCurrentLayer(0));
    // 0 is the number of dialogs met: the command returns without showing one.
    EXPECT_EQ(WhileModal([this] { m_form->PictureMenu().ObjShadowItemClick(nullptr); }, [](TCustomForm*) {}),
              0);
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
}

} // namespace
