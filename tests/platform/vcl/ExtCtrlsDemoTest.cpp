// A host holding every panel-family control at once, laid out as a form would: the picture is
// written for a look (BROVISTA_SHOTS), and each control is checked to show where it should.
#include "ExtCtrlsTestSupport.h"
#include "TBevel.h"
#include "TImage.h"
#include "TPaintBox.h"
#include "TRadioGroup.h"
#include "TScrollBox.h"
#include "TShape.h"
#include "TSplitter.h"

namespace
{

using vcltest::Rgb;

// Builds one tree of controls on the fixture's surface, pumps messages so that it is laid out and
// painted, then checks it twice: by the bounds the alignment gave and by single pixels of a
// picture. The surface owns the controls and frees them in TearDown, while their parents are the
// surface, the left panel or the scroll box, and each position counts from its parent. The
// expected pixels are worked out from those positions, so moving a control means working out its
// pixel again.
class ExtCtrlsDemo : public vcltest::SurfaceFixture
{
};

TEST_F(ExtCtrlsDemo, EveryControlShowsInItsPlace)
{
    auto* top = Add<TPanel>(Bounds(0, 0, 10, 32));
    top->SetAlign(alTop);
    top->SetCaption("Panel on top");
    top->SetBevelInner(bvLowered);
    top->SetBorderWidth(2);
    auto* left = Add<TPanel>(Bounds(0, 0, 120, 10));
    left->SetAlign(alLeft);
    left->SetBevelOuter(bvLowered);
    // Starting at x 121, right of the left panel, puts the splitter after that panel in the
    // left-aligned order; the layout then pulls it in to x 120.
    auto* splitter = Add<TSplitter>(Bounds(121, 0, 4, 10));
    splitter->SetColor(clBtnFace);
    auto* box = Add<TScrollBox>(Bounds(0, 0, 10, 10));
    box->SetAlign(alClient);

    auto* group = new TRadioGroup(m_surface.get());
    group->SetBounds(6, 6, 108, 90);
    group->SetCaption("Size");
    group->GetItems()->Add("Small");
    group->GetItems()->Add("Large");
    group->SetParent(left);
    group->SetItemIndex(1);
    auto* bevel = new TBevel(m_surface.get());
    bevel->SetBounds(6, 110, 108, 40);
    bevel->SetShape(bsFrame);
    bevel->SetParent(left);

    auto* shape = new TShape(m_surface.get());
    shape->SetBounds(10, 10, 60, 40);
    shape->SetShape(stRoundRect);
    shape->GetBrush()->SetColor(clYellow);
    shape->SetParent(box);
    auto* circle = new TShape(m_surface.get());
    circle->SetBounds(80, 10, 40, 40);
    circle->SetShape(stCircle);
    circle->GetBrush()->SetColor(clRed);
    circle->SetParent(box);
    auto* image = new TImage(m_surface.get());
    image->SetBounds(10, 60, 80, 60);
    TBitmap picture;
    picture.SetSize(4, 3);
    picture.GetCanvas()->GetBrush()->SetColor(clBlue);
    picture.GetCanvas()->FillRect(Bounds(0, 0, 4, 3));
    picture.GetCanvas()->SetPixels(1, 1, clWhite);
    // 4 by 3 grows twentyfold to exactly 80 by 60, so keeping the proportions leaves no margin,
    // and the white pixel (1, 1) covers 20 to 39 both ways.
    image->GetPicture()->SetGraphic(&picture);
    image->SetStretch(true);
    image->SetProportional(true);
    image->SetCenter(true);
    image->SetParent(box);
    auto* paint = new TPaintBox(m_surface.get());
    paint->SetBounds(100, 60, 60, 60);
    paint->OnPaint = [paint](TObject*)
    {
        TCanvas* c = paint->GetCanvas();
        c->GetPen()->SetColor(clGreen);
        c->GetPen()->SetWidth(3);
        c->MoveTo(0, 0);
        c->LineTo(59, 59);
        c->MoveTo(59, 0);
        c->LineTo(0, 59);
    };
    paint->SetParent(box);
    auto* far = new TPanel(m_surface.get());
    // Reaching down to 430 makes the contents taller than the box, which brings up the vertical
    // bar checked below.
    far->SetBounds(10, 400, 100, 30);
    far->SetCaption("Far below");
    far->SetParent(box);
    Pump();

    const raster::OwnedSurface shot = Shot();
    Save(shot, "extctrls-demo");
    // The top panel across, the left one below it, the splitter, then the box.
    EXPECT_EQ(top->GetBoundsRect(), Bounds(0, 0, kHostW, 32));
    EXPECT_EQ(left->GetBoundsRect(), Bounds(0, 32, 120, kHostH - 32));
    EXPECT_EQ(splitter->GetBoundsRect(), Bounds(120, 32, 4, kHostH - 32));
    EXPECT_EQ(box->GetBoundsRect(), Bounds(124, 32, kHostW - 124, kHostH - 32));
    EXPECT_TRUE(box->GetVertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(PixelAt(shot, 0, 0), Rgb(clBtnHighlight));
    // The lowered outer bevel is dark on its left edge, where the raised one of the top panel is
    // light.
    EXPECT_EQ(PixelAt(shot, 0, 40), Rgb(clBtnShadow));
    // In the box (client at 125, 33): the shapes' fills, the picture's centre and the lines.
    EXPECT_EQ(PixelAt(shot, 125 + 40, 33 + 30), 0xFFFF00u);
    EXPECT_EQ(PixelAt(shot, 125 + 100, 33 + 30), 0xFF0000u);
    // This is (10, 30) inside the image, so pixel (0, 1) of the picture: blue, just left of the
    // white one.
    EXPECT_EQ(PixelAt(shot, 125 + 20, 33 + 90), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, 125 + 130, 33 + 90), Rgb(clGreen));
}

} // namespace
