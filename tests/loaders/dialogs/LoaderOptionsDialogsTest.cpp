// The loaders' option dialogs: what each shows of its option set, and what OK writes back.
#include "GParamSet.h"
#include "TLoaderGIFEncOptsDlg.h"
#include "TLoaderJPGEncOptsDlg.h"
#include "TLoaderPCDDecOptsDlg.h"
#include "TLoaderPNMEncOptsDlg.h"
#include "TLoaderPSDEncOptsDlg.h"
#include "TLoaderTGAEncOptsDlg.h"
#include "TLoaderTIFEncOptsDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// The prepared answer is static and applies to all the option dialogs, so it is reset after each
// test to keep it from reaching later ones.
class LoaderOptionsDialogs : public ::testing::Test
{
  protected:
    // Answered without windows here; the windows have their own tests.
    void SetUp() override { TLoaderOptionsDlg::SetAnswerForTests(mrOk); }
    void TearDown() override { TLoaderOptionsDlg::SetAnswerForTests(mrNone); }
};

// The value -999 survives when the key is missing, and no test expects it, so an absent entry
// shows up as a failure.
int IntOf(const GParamSet& set, const char* key)
{
    int value = -999;
    set.GetInt(key, value);
    return value;
}

// The limit disables buttons 4 and 5. A stored 5 is thus checked and written back when unlimited,
// but under the limit it checks nothing and OK writes 3. A stored 2 passes through either way.
TEST_F(LoaderOptionsDialogs, PhotoCdResolution)
{
    struct Case
    {
        int resolution;
        bool limited;
        int checked;
        int written;
    };
    // Outside 1 to 5, or on a disabled button, no button is checked, and OK then writes the
    // largest resolution the decoder may use.
    const Case cases[] = {{1, false, 1, 1}, {4, false, 4, 4}, {5, false, 5, 5}, {0, false, 0, 5},
                          {9, false, 0, 5}, {2, true, 2, 2},  {5, true, 0, 3},  {0, true, 0, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        GParamSet set;
        set.SetInt("Resolution", c.resolution);
        set.SetBool("LimitResolution", c.limited);
        TLoaderPCDDecOptsDlg dialog(set);
        EXPECT_EQ(dialog.ShowModal(), mrOk);
        EXPECT_EQ(dialog.GetCheckedButton(), c.checked);
        EXPECT_EQ(IntOf(set, "Resolution"), c.written);
    }

    GParamSet set;
    set.SetInt("Resolution", 2);
    set.SetBool("LimitResolution", true);
    TLoaderPCDDecOptsDlg dialog(set);
    dialog.ShowModal();
    EXPECT_FALSE(dialog.IsButtonEnabled(4));
    EXPECT_FALSE(dialog.IsButtonEnabled(5));
    // Checking a disabled button is ignored and leaves the earlier choice of 2 in place, while the
    // enabled button 3 replaces it.
    dialog.CheckButton(5);
    EXPECT_EQ(dialog.GetCheckedButton(), 2);
    dialog.CheckButton(3);
    EXPECT_EQ(dialog.GetCheckedButton(), 3);
}

TEST_F(LoaderOptionsDialogs, CancelLeavesTheSetAlone)
{
    // Replaces the OK that SetUp prepared.
    TLoaderOptionsDlg::SetAnswerForTests(mrCancel);
    GParamSet set;
    // OK would turn this 9 into 5, and the quality of 300 below into 100, so finding them
    // unchanged shows that Cancel wrote nothing.
    set.SetInt("Resolution", 9);
    TLoaderPCDDecOptsDlg dialog(set);
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(dialog.GetModalResult(), mrCancel);
    EXPECT_EQ(IntOf(set, "Resolution"), 9);

    GParamSet jpeg;
    jpeg.SetInt("Quality", 300);
    TLoaderJPGEncOptsDlg jpegDialog(jpeg);
    jpegDialog.ShowModal();
    EXPECT_EQ(IntOf(jpeg, "Quality"), 300);
}

TEST_F(LoaderOptionsDialogs, JpegQualityStaysOnTheTrackBar)
{
    // OK writes the quality limited to 1 to 100, so 0 and -4 become 1 and 150 becomes 100.
    for (auto [stored, written] : {std::pair{95, 95}, {0, 1}, {150, 100}, {-4, 1}})
    {
        GParamSet set;
        set.SetInt("Quality", stored);
        set.SetBool("Progressive", true);
        set.SetBool("HoldExif", false);
        TLoaderJPGEncOptsDlg dialog(set);
        ASSERT_EQ(dialog.ShowModal(), mrOk);
        EXPECT_EQ(IntOf(set, "Quality"), written);
        // Both start as the opposite of the stored value, so a read that leaves them untouched is
        // noticed.
        bool progressive = false, holdExif = true;
        ASSERT_TRUE(set.GetBool("Progressive", progressive));
        ASSERT_TRUE(set.GetBool("HoldExif", holdExif));
        EXPECT_TRUE(progressive);
        EXPECT_FALSE(holdExif);
    }
}

// The index of the selected item is also the value written. For GIF with three items, 2 is the
// last valid index; a stored 3 selects nothing, and OK then writes -1 over it.
TEST_F(LoaderOptionsDialogs, CompressionGroups)
{
    struct Case
    {
        const char* name;
        int items;
        int stored;
        int expected;
    };
    // A value without an item selects none in the GIF and PSD dialogs; the TIFF dialog, whose
    // saver also knows LZW (2) and Deflate (3), selects its default, uncompressed.
    for (const Case& c : {Case{"GIF", 3, 2, 2}, Case{"GIF", 3, 3, -1}, Case{"PSD", 2, 1, 1},
                          Case{"PSD", 2, 2, -1}, Case{"TIF", 2, 0, 0}, Case{"TIF", 2, 1, 1},
                          Case{"TIF", 2, -1, 0}, Case{"TIF", 2, 2, 0}, Case{"TIF", 2, 3, 0}})
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        // Declared before the dialog so that it outlives it, since OK writes the result back into
        // this set.
        GParamSet set;
        set.SetInt("Compression", c.stored);
        std::unique_ptr<TLoaderRadioGroupDlg> dialog;
        if (std::string(c.name) == "GIF")
            dialog = std::make_unique<TLoaderGIFEncOptsDlg>(set);
        else if (std::string(c.name) == "PSD")
            dialog = std::make_unique<TLoaderPSDEncOptsDlg>(set);
        else
            dialog = std::make_unique<TLoaderTIFEncOptsDlg>(set);
        ASSERT_EQ(dialog->ShowModal(), mrOk);
        EXPECT_EQ(dialog->GetItemCount(), c.items);
        EXPECT_EQ(dialog->GetItemIndex(), c.expected);
        EXPECT_EQ(IntOf(set, "Compression"), c.expected);
    }
}

TEST_F(LoaderOptionsDialogs, TargaAndPortableMaps)
{
    // Only 1 checks the box. A stored 2 leaves it unchecked, and OK replaces it with 0.
    for (auto [stored, written] : {std::pair{1, 1}, {0, 0}, {2, 0}})
    {
        GParamSet set;
        set.SetInt("Compression", stored);
        TLoaderTGAEncOptsDlg dialog(set);
        dialog.ShowModal();
        EXPECT_EQ(dialog.IsRleChecked(), stored == 1);
        EXPECT_EQ(IntOf(set, "Compression"), written);
    }
    for (bool binary : {true, false})
    {
        GParamSet set;
        set.SetBool("BinaryEncoding", binary);
        TLoaderPNMEncOptsDlg dialog(set, TLoaderPNMEncOptsDlg::Greymap);
        dialog.ShowModal();
        // The second item stands for binary encoding and the first for the alternative.
        EXPECT_EQ(dialog.GetItemIndex(), binary ? 1 : 0);
        EXPECT_EQ(dialog.GetMode(), TLoaderPNMEncOptsDlg::Greymap);
        // Starts as the opposite of the expected value, so it can match only if the set really
        // supplied it.
        bool stored = !binary;
        ASSERT_TRUE(set.GetBool("BinaryEncoding", stored));
        EXPECT_EQ(stored, binary);
    }
}

} // namespace
