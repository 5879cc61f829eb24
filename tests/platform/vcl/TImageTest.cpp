// Images: where the picture lands as it is, stretched, centred and proportional, by pixels.
#include "TImage.h"
#include "ExtCtrlsTestSupport.h"

#include <vector>

namespace
{

using vcltest::Rgb;

// The tests give a TImage a two-coloured bitmap and read single pixels from a shot of the surface.
// Because the halves differ in colour, a pixel near an edge tells both where the picture lies and
// which part of it was drawn there.
class ImageTest : public vcltest::SurfaceFixture
{
  protected:
    // A picture w x h: its left half red, its right half blue.
    static void Halves(TBitmap& b, int w, int h)
    {
        b.SetSize(w, h);
        TCanvas* c = b.GetCanvas();
        c->GetBrush()->SetColor(clRed);
        c->FillRect(Bounds(0, 0, w / 2, h));
        c->GetBrush()->SetColor(clBlue);
        // The right half takes the odd column: a width of 5 gives 2 red and 3 blue columns, with
        // no gap left unpainted.
        c->FillRect(Bounds(w / 2, 0, w - w / 2, h));
    }
};

// One row of the placement table. The dest rectangle is in the control's own coordinates and is
// not clipped, so it may reach beyond the control.
struct ImageCase
{
    const char* name;
    int pw, ph; // the picture's size
    bool stretch, center, proportional;
    TRect dest;
};

TEST_F(ImageTest, PlacementFollowsStretchCenterAndProportional)
{
    // All rows assume a 40 x 40 control. Centring 4 x 2 gives (40 - 4) / 2 = 18 and (40 - 2) / 2 =
    // 19. Proportional stretching takes the smaller factor, min(40 / 4, 40 / 2) = 10, hence 40 x
    // 20. The 10 x 80 picture is halved to 5 x 40, and its left edge 35 / 2 rounds down to 17.
    const std::vector<ImageCase> table = {
        {"as it is", 4, 2, false, false, false, Bounds(0, 0, 4, 2)},
        {"stretched", 4, 2, true, false, false, Bounds(0, 0, 40, 40)},
        {"centred", 4, 2, false, true, false, Bounds(18, 19, 4, 2)},
        {"proportional small stays", 4, 2, false, false, true, Bounds(0, 0, 4, 2)},
        {"proportional stretched", 4, 2, true, false, true, Bounds(0, 0, 40, 20)},
        {"proportional stretched centred", 4, 2, true, true, true, Bounds(0, 10, 40, 20)},
        {"proportional large shrinks", 80, 20, false, false, true, Bounds(0, 0, 40, 10)},
        {"proportional tall centred", 10, 80, false, true, true, Bounds(17, 0, 5, 40)},
        {"large clipped", 80, 20, false, false, false, Bounds(0, 0, 80, 20)},
    };
    // One control serves every row, so each pass must set the picture and all three flags, or a
    // setting would leak into the next row.
    TImage* image = Add<TImage>(Bounds(100, 100, 40, 40));
    for (const ImageCase& c : table)
    {
        SCOPED_TRACE(c.name);
        TBitmap picture;
        Halves(picture, c.pw, c.ph);
        image->GetPicture()->SetGraphic(&picture);
        image->SetStretch(c.stretch);
        image->SetCenter(c.center);
        image->SetProportional(c.proportional);
        EXPECT_EQ(image->DestRect(), c.dest);
        const raster::OwnedSurface shot = Shot();
        Save(shot, std::string("image-") + c.name);
        // The drawn rectangle, clipped to the control: red on the left, blue on the right, the
        // background around it.
        const TRect d = c.dest;
        // Right and bottom are exclusive edges, so the last drawn pixel is at right - 1. For the
        // 80 x 20 picture right becomes 40 and bottom stays 20.
        const int right = std::min<int>(d.right, 40);
        const int bottom = std::min<int>(d.bottom, 40);
        const int midY = (d.top + bottom) / 2;
        EXPECT_EQ(PixelAt(shot, 100 + d.left, 100 + d.top), 0xFF0000u);
        EXPECT_EQ(PixelAt(shot, 100 + d.left, 100 + bottom - 1), 0xFF0000u);
        // If the picture fits, its last column is blue and the next one is background. An 80 wide
        // picture turns blue only at column 40, so the last visible column, 39, is still red.
        if (d.right <= 40)
        {
            EXPECT_EQ(PixelAt(shot, 100 + right - 1, 100 + midY), 0x0000FFu);
            EXPECT_EQ(PixelAt(shot, 100 + right, 100 + midY), Rgb(kBack));
        }
        else
        {
            EXPECT_EQ(PixelAt(shot, 100 + 39, 100 + midY), 0xFF0000u) << "the right half is cut off";
            EXPECT_EQ(PixelAt(shot, 140, 100 + midY), Rgb(kBack));
        }
        // The strips beside the picture are checked only where the placement leaves one inside the
        // control.
        if (d.left > 0)
        {
            EXPECT_EQ(PixelAt(shot, 100 + d.left - 1, 100 + midY), Rgb(kBack));
        }
        if (d.top > 0)
        {
            EXPECT_EQ(PixelAt(shot, 100 + d.left, 100 + d.top - 1), Rgb(kBack));
        }
        if (bottom < 40)
        {
            EXPECT_EQ(PixelAt(shot, 100 + d.left, 100 + bottom), Rgb(kBack));
        }
    }
}

TEST_F(ImageTest, AutoSizeTakesThePictureSize)
{
    TImage* image = Add<TImage>(Bounds(10, 10, 40, 40));
    image->SetAutoSize(true);
    TBitmap picture;
    Halves(picture, 6, 3);
    image->GetPicture()->SetGraphic(&picture);
    // The position stays and only the size follows the picture, from 40 x 40 to 6 x 3.
    EXPECT_EQ(image->GetBoundsRect(), Bounds(10, 10, 6, 3));
    // The picture is a copy: changing the original changes nothing.
    picture.SetSize(1, 1);
    EXPECT_EQ(image->GetPicture()->GetWidth(), 6);
}

TEST_F(ImageTest, CanvasDrawsOnAPictureOfTheControlSize)
{
    TImage* image = Add<TImage>(Bounds(10, 10, 30, 20));
    // No picture has been set, so asking for the canvas is what creates one, at the control's
    // size. The sizes are therefore read after this call.
    TCanvas* canvas = image->GetCanvas();
    EXPECT_EQ(image->GetPicture()->GetWidth(), 30);
    EXPECT_EQ(image->GetPicture()->GetHeight(), 20);
    canvas->GetBrush()->SetColor(clYellow);
    canvas->FillRect(Bounds(0, 0, 30, 20));
    image->Invalidate();
    const raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 10, 10), 0xFFFF00u);
    // The last pixel inside is 10 + 30 - 1 = 39 across and 10 + 20 - 1 = 29 down; column 40 is the
    // first one outside.
    EXPECT_EQ(PixelAt(shot, 39, 29), 0xFFFF00u);
    EXPECT_EQ(PixelAt(shot, 40, 29), Rgb(kBack));
}

TEST_F(ImageTest, TransparentLeavesTheBackgroundInThePictureTransparentColour)
{
    TImage* image = Add<TImage>(Bounds(10, 10, 40, 40));
    TBitmap picture;
    Halves(picture, 4, 2);
    image->GetPicture()->SetGraphic(&picture);
    image->SetStretch(true);
    image->SetTransparent(true);
    // The bottom left pixel gives the transparent colour: red.
    raster::OwnedSurface shot = Shot();
    // Stretched to 40 x 40, the red half covers columns 10 to 29 and lets the background through,
    // while the far corner stays blue.
    EXPECT_EQ(PixelAt(shot, 10, 10), Rgb(kBack));
    EXPECT_EQ(PixelAt(shot, 49, 49), 0x0000FFu);
    image->SetTransparent(false);
    shot = Shot();
    // Red returns once the flag is off, so transparency affected only the drawing and not the
    // stored picture.
    EXPECT_EQ(PixelAt(shot, 10, 10), 0xFF0000u);
}

} // namespace
