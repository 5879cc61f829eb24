// Shapes: outline and fill by pixels, the square kinds centred, and pen or brush changes repainting.
#include "TShape.h"
#include "ExtCtrlsTestSupport.h"

namespace
{

using vcltest::Rgb;

class ShapeTest : public vcltest::SurfaceFixture
{
};

TEST_F(ShapeTest, RectangleOutlinedWithThePenAndFilledWithTheBrush)
{
    TShape* shape = Add<TShape>(Bounds(20, 20, 40, 30));
    shape->GetPen()->SetColor(clBlack);
    shape->GetBrush()->SetColor(clRed);
    raster::OwnedSurface shot = Shot();
    Save(shot, "shape-rectangle");
    EXPECT_EQ(PixelAt(shot, 20, 20), 0x000000u);
    // A shape 40 x 30 at (20, 20) ends at (59, 49), so the outline covers the last column and row
    // and (60, 50) is already the host.
    EXPECT_EQ(PixelAt(shot, 59, 49), 0x000000u);
    EXPECT_EQ(PixelAt(shot, 40, 20), 0x000000u);
    EXPECT_EQ(PixelAt(shot, 21, 21), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 58, 48), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 60, 50), Rgb(kBack));

    // A wide pen stays inside the control.
    shape->GetPen()->SetWidth(3);
    shot = Shot();
    // Three columns of pen at each side, all within 20 to 59; the checks at 19 and 60 show that
    // nothing spills over.
    for (int x : {20, 21, 22, 57, 58, 59})
    {
        EXPECT_EQ(PixelAt(shot, x, 35), 0x000000u) << x;
    }
    EXPECT_EQ(PixelAt(shot, 24, 35), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 19, 35), Rgb(kBack));
    EXPECT_EQ(PixelAt(shot, 60, 35), Rgb(kBack));

    // Changing the brush repaints at once.
    shape->GetBrush()->SetColor(clLime);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 40, 35), 0x00FF00u);
}

TEST_F(ShapeTest, CircleIsTheLargestCentredOneAndAClearBrushShowsThrough)
{
    TShape* shape = Add<TShape>(Bounds(20, 20, 60, 30));
    // The diameter is the shorter side, 30, and the circle starts at 20 + (60 - 30) / 2 = 35. It
    // takes the full height, so it touches rows 20 and 49 at its middle.
    shape->SetShape(stCircle);
    shape->GetPen()->SetColor(clBlack);
    shape->GetBrush()->SetColor(clRed);
    raster::OwnedSurface shot = Shot();
    Save(shot, "shape-circle");
    // 30 across, from x 35 to 64.
    EXPECT_EQ(PixelAt(shot, 50, 35), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 50, 20), 0x000000u);
    EXPECT_EQ(PixelAt(shot, 50, 49), 0x000000u);
    // Columns 33 and 66 belong to the control but lie outside the circle, so the host's background
    // has to show there.
    EXPECT_EQ(PixelAt(shot, 33, 35), Rgb(kBack));
    EXPECT_EQ(PixelAt(shot, 66, 35), Rgb(kBack));
    EXPECT_EQ(PixelAt(shot, 36, 21), Rgb(kBack)) << "the corner of the square is outside the circle";

    shape->SetShape(stRectangle);
    shot = Shot();
    // The rectangle uses the full width again, so column 20, bare under the circle, now holds the
    // outline.
    EXPECT_EQ(PixelAt(shot, 20, 35), 0x000000u);
    EXPECT_EQ(PixelAt(shot, 25, 35), 0xFF0000u);

    shape->SetShape(stEllipse);
    shape->GetBrush()->SetStyle(bsClear);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20, 35), 0x000000u) << "the ellipse spans the whole width";
    // Red was here before; with a clear brush the inside is not painted and the host shows.
    EXPECT_EQ(PixelAt(shot, 50, 35), Rgb(kBack));
}

TEST_F(ShapeTest, ShapesDraggedOntoShapesHandTheirColourOver)
{
    // Swatches that take the colour of a shape dropped on them and refuse anything else.
    TShape* current = Add<TShape>(Bounds(20, 20, 40, 30));
    current->GetBrush()->SetColor(clRed);
    // With dmAutomatic a press on the shape is enough to begin a drag, with no mouse handler.
    current->SetDragMode(dmAutomatic);
    TShape* swatch = Add<TShape>(Bounds(150, 20, 16, 16));
    swatch->GetBrush()->SetColor(clWhite);
    swatch->OnDragOver = [](TObject*, TObject* source, int, int, TDragState, bool& accept)
    { accept = source && static_cast<TComponent*>(source)->ClassName() == "TShape"; };
    // The cast relies on OnDragOver accepting only sources whose class is TShape.
    swatch->OnDragDrop = [swatch](TObject*, TObject* source, int, int)
    { swatch->GetBrush()->SetColor(static_cast<TShape*>(source)->GetBrush()->GetColor()); };

    // The first move stays inside the source and gets the drag going. The next two are over the
    // swatch, which covers 150 to 165 across and 20 to 35 down, and the release there drops.
    // Pumping after each step lets it be handled before the next one.
    Press(30, 30);
    Move(40, 35);
    Pump();
    Move(155, 25);
    Pump();
    Move(157, 27);
    Pump();
    Release(157, 27);
    Pump();
    EXPECT_EQ(swatch->GetBrush()->GetColor(), clRed);
    const raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 158, 28), 0xFF0000u) << "the swatch repainted in its new colour";
}

} // namespace
