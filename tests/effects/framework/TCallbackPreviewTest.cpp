// The image whose rows a callback draws: every row once per redraw, the bitmap following the
// control's size only while it is live.
#include "TCallbackPreview.h"
#include "TBitmap.h"

#include "Headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(CallbackPreview, DrawsEveryRowAndFollowsResizesOnlyWhileLive)
{
    display::UseHeadless();
    TCallbackPreview preview(nullptr);
    preview.SetBounds(0, 0, 30, 20);
    std::vector<int> rows;
    preview.SetCallback(
        [&](int row, uint32_t* pixels)
        {
            rows.push_back(row);
            for (int x = 0; x < preview.GetPicture()->GetBitmap()->GetWidth(); ++x)
                pixels[x] = uint32_t(row * 1000 + x);
        });
    // Not live yet: a resize makes no bitmap.
    preview.SetBounds(0, 0, 40, 25);
    EXPECT_TRUE(rows.empty());

    preview.RecreateBitmap();
    TBitmap* bitmap = preview.GetPicture()->GetBitmap();
    ASSERT_EQ(bitmap->GetWidth(), 40);
    ASSERT_EQ(bitmap->GetHeight(), 25);
    std::vector<int> all(25);
    for (int i = 0; i < 25; ++i)
        all[i] = i;
    EXPECT_EQ(rows, all);
    EXPECT_EQ(static_cast<uint32_t*>(bitmap->GetScanLine(7))[39], 7039u);

    rows.clear();
    preview.SetBounds(0, 0, 50, 12);
    EXPECT_EQ(bitmap->GetWidth(), 50);
    EXPECT_EQ(bitmap->GetHeight(), 12);
    EXPECT_EQ(rows.size(), 12u);
    EXPECT_EQ(static_cast<uint32_t*>(bitmap->GetScanLine(11))[49], 11049u);

    preview.ClearBitmap();
    rows.clear();
    preview.SetBounds(0, 0, 60, 30);
    EXPECT_EQ(bitmap->GetWidth(), 50);
    EXPECT_TRUE(rows.empty());
}

} // namespace
