// The edge shape pictures: per column a grey bar from the bottom up to the profile's height,
// white above it and along the bottom row; profiles outside the seven are held to them.
#include "EdgeProfilePicture.h"

#include "EdgeProfiles.h"
#include "Headless.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <gtest/gtest.h>

namespace
{

TEST(EdgeProfilePicture, EachColumnRisesToItsProfilesHeight)
{
    display::UseHeadless();
    for (int profile = 0; profile < kEdgeProfileCount; ++profile)
    {
        SCOPED_TRACE(profile);
        const std::unique_ptr<TBitmap> picture = EdgeProfilePicture(profile);
        ASSERT_EQ(picture->GetWidth(), kEdgeProfilePictureSize);
        ASSERT_EQ(picture->GetHeight(), kEdgeProfilePictureSize);
        TCanvas* canvas = picture->GetCanvas();
        for (int x = 0; x < kEdgeProfilePictureSize; ++x)
        {
            // Heights 0..255 span rows 30 up to 2.
            const int top = 30 - kEdgeProfiles[profile][x] * 28 / 255;
            for (int y = 0; y < kEdgeProfilePictureSize; ++y)
            {
                const bool grey = y >= top && y < kEdgeProfilePictureSize - 1;
                ASSERT_EQ(canvas->GetPixels(x, y), grey ? clGray : clWhite) << x << "," << y;
            }
        }
    }
}

TEST(EdgeProfilePicture, ProfilesOutsideTheSevenAreHeldToThem)
{
    display::UseHeadless();
    auto same = [](int a, int b)
    {
        const std::unique_ptr<TBitmap> first = EdgeProfilePicture(a);
        const std::unique_ptr<TBitmap> second = EdgeProfilePicture(b);
        for (int y = 0; y < kEdgeProfilePictureSize; ++y)
            for (int x = 0; x < kEdgeProfilePictureSize; ++x)
                if (first->GetCanvas()->GetPixels(x, y) != second->GetCanvas()->GetPixels(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(-3, 0));
    EXPECT_TRUE(same(kEdgeProfileCount + 2, kEdgeProfileCount - 1));
    EXPECT_FALSE(same(0, 1));
}

} // namespace
