// Image lists: images added from bitmaps (with a mask, a mask colour or as icons), drawn by
// pixels in each drawing style and disabled, changed and removed with OnChange, and a shared
// system list that the component leaves alive.
#include "ControlTestSupport.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TImageList.h"

#include <gtest/gtest.h>

namespace
{

using vcltest::ControlFixture;

class ImageLists : public ControlFixture
{
};

// A strip of 16 x 16 squares of the colours side by side.
void Strip(TBitmap& b, std::initializer_list<TColor> colours)
{
    b.SetSize(16 * static_cast<int>(colours.size()), 16);
    int x = 0;
    for (TColor c : colours)
    {
        b.GetCanvas()->GetBrush()->SetColor(c);
        b.GetCanvas()->FillRect(TRect(x, 0, x + 16, 16));
        x += 16;
    }
}

// A canvas of 40 x 20 filled with the colour.
void Ground(TBitmap& b, TColor colour)
{
    b.SetSize(40, 20);
    b.GetCanvas()->GetBrush()->SetColor(colour);
    b.GetCanvas()->FillRect(TRect(0, 0, 40, 20));
}

TEST_F(ImageLists, ImagesAreAddedChangedAndDrawnByPixels)
{
    TImageList list(nullptr);
    int changes = 0;
    list.OnChange = [&](TObject* sender)
    {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    EXPECT_EQ(list.GetCount(), 0);
    TBitmap strip;
    Strip(strip, {clRed, clLime, clBlue});
    EXPECT_EQ(list.Add(&strip, nullptr), 0);
    EXPECT_EQ(list.GetCount(), 3);
    TBitmap one;
    Strip(one, {clYellow});
    EXPECT_EQ(list.Add(&one, nullptr), 3);
    EXPECT_EQ(changes, 2);

    TBitmap target;
    struct Case
    {
        int index;
        TColor colour;
    } cases[] = {{0, clRed}, {1, clLime}, {2, clBlue}, {3, clYellow}};
    for (const Case& c : cases)
    {
        Ground(target, clWhite);
        list.Draw(target.GetCanvas(), 4, 2, c.index);
        EXPECT_EQ(target.GetCanvas()->GetPixels(4, 2), c.colour) << c.index;
        EXPECT_EQ(target.GetCanvas()->GetPixels(19, 17), c.colour) << c.index;
        EXPECT_EQ(target.GetCanvas()->GetPixels(3, 2), clWhite) << c.index;
        EXPECT_EQ(target.GetCanvas()->GetPixels(20, 2), clWhite) << c.index;
        TBitmap copy;
        ASSERT_TRUE(list.GetBitmap(c.index, &copy));
        EXPECT_EQ(copy.GetWidth(), 16);
        EXPECT_EQ(copy.GetCanvas()->GetPixels(8, 8), c.colour) << c.index;
    }

    // Replace, Delete; indexes outside the list do nothing.
    TBitmap black;
    Strip(black, {clBlack});
    EXPECT_TRUE(list.Replace(1, &black, nullptr));
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.GetCount(), 3);
    Ground(target, clWhite);
    list.Draw(target.GetCanvas(), 0, 0, 0);
    EXPECT_EQ(target.GetCanvas()->GetPixels(5, 5), clBlack);
    const int before = changes;
    EXPECT_FALSE(list.Delete(3));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_FALSE(list.Replace(7, &black, nullptr));
    EXPECT_EQ(list.Add(nullptr, nullptr), -1);
    TBitmap empty;
    EXPECT_EQ(list.Add(&empty, nullptr), -1);
    Ground(target, clWhite);
    list.Draw(target.GetCanvas(), 0, 0, 9);
    EXPECT_EQ(target.GetCanvas()->GetPixels(5, 5), clWhite);
    EXPECT_FALSE(list.GetBitmap(9, &empty));
    EXPECT_EQ(changes, before);

    // A new size empties the list.
    list.SetSize(24, 24);
    EXPECT_EQ(list.GetWidth(), 24);
    EXPECT_EQ(list.GetCount(), 0);
    list.Clear();
}

TEST_F(ImageLists, MaskedStylesAndDisabledImages)
{
    TImageList list(nullptr);
    TBitmap image;
    Strip(image, {clRed});
    // A fuchsia quarter is transparent.
    image.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    image.GetCanvas()->FillRect(TRect(0, 0, 8, 8));
    ASSERT_EQ(list.AddMasked(&image, clFuchsia), 0);

    TBitmap target;
    Ground(target, clBlue);
    list.Draw(target.GetCanvas(), 0, 0, 0);
    EXPECT_EQ(target.GetCanvas()->GetPixels(2, 2), clBlue);
    EXPECT_EQ(target.GetCanvas()->GetPixels(12, 12), clRed);

    // A background colour fills the transparent part, except in the transparent style.
    list.SetBkColor(clLime);
    Ground(target, clBlue);
    list.Draw(target.GetCanvas(), 0, 0, 0);
    EXPECT_EQ(target.GetCanvas()->GetPixels(2, 2), clLime);
    list.SetDrawingStyle(dsTransparent);
    Ground(target, clBlue);
    list.Draw(target.GetCanvas(), 0, 0, 0);
    EXPECT_EQ(target.GetCanvas()->GetPixels(2, 2), clBlue);

    // Selected blends with the blend colour; disabled is washed out, no longer pure red.
    list.SetDrawingStyle(dsSelected);
    list.SetBlendColor(clWhite);
    Ground(target, clBlue);
    list.Draw(target.GetCanvas(), 0, 0, 0);
    const TColor selected = target.GetCanvas()->GetPixels(12, 12);
    EXPECT_NE(selected, clRed);
    EXPECT_GT(selected & 0xFF00, 0x4000) << std::hex << selected; // green rises towards white
    list.SetDrawingStyle(dsNormal);
    Ground(target, clBlue);
    list.Draw(target.GetCanvas(), 0, 0, 0, false);
    const TColor disabled = target.GetCanvas()->GetPixels(12, 12);
    EXPECT_NE(disabled, clRed);
    EXPECT_GT(disabled & 0xFF00, 0x4000) << std::hex << disabled;
}

TEST_F(ImageLists, ASharedSystemListOutlivesTheComponent)
{
    HIMAGELIST system = win32::SystemImageList(false);
    ASSERT_NE(system, nullptr);
    const int count = ImageList_GetImageCount(system);
    ASSERT_GT(count, 0);
    {
        TImageList list(nullptr);
        list.SetShareImages(true);
        list.SetHandle(system);
        EXPECT_EQ(list.GetHandle(), system);
        EXPECT_EQ(list.GetCount(), count);
        EXPECT_EQ(list.GetWidth(), 16);
        TBitmap target;
        Ground(target, clWhite);
        list.Draw(target.GetCanvas(), 0, 0, win32::SystemIconIndex(win32::SystemIcon::Folder));
        int inked = 0;
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 16; ++x)
                inked += target.GetCanvas()->GetPixels(x, y) != clWhite;
        }
        EXPECT_GT(inked, 20);
    }
    // Still alive and whole.
    EXPECT_EQ(ImageList_GetImageCount(system), count);
    TImageList again(nullptr);
    again.SetShareImages(true);
    again.SetHandle(system);
    again.SetHandle(nullptr); // letting go of a shared list leaves it too
    EXPECT_EQ(ImageList_GetImageCount(system), count);
}

TEST_F(ImageLists, OnlyAListNotSharedIsDestroyedWithTheComponent)
{
    TBitmap image;
    Strip(image, {clRed});
    for (bool share : {true, false})
    {
        HIMAGELIST handle = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        ASSERT_NE(handle, nullptr);
        {
            TImageList list(nullptr);
            list.SetShareImages(share);
            list.SetHandle(handle);
            EXPECT_EQ(list.Add(&image, nullptr), 0);
        }
        EXPECT_EQ(ImageList_GetImageCount(handle) == 1, share) << share;
        EXPECT_EQ(ImageList_Destroy(handle) != FALSE, share) << share;
    }
}

} // namespace
