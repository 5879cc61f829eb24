// The skinned form's frame: hit test, non-client size, region, moving and sizing with the mouse,
// painting of title bar and border, and the drag ending when the capture goes elsewhere.
#include "DialogSkinForm.h"
#include "MainSkinForm.h"
#include "ResizeSkinForm.h"
#include "ScrollSkinForm.h"
#include "SkinFormTestSupport.h"

using namespace skinformtest;

namespace
{
// A resizable form with a minimum size.
class MinSizeForm : public ResizeSkinForm
{
  public:
    explicit MinSizeForm(TComponent* owner) : ResizeSkinForm(owner) {}
    // Smallest size 150 by 100, largest 600 by 500. The clamped rows of the sizing test take their
    // expected numbers from here.
    GcSizeConstraints GetMinimumSize() override { return GcSizeConstraints(150, 100, 600, 500); }
};

class SkinFormFrameTest : public SkinFormFixture
{
};

// Left, top, width and height of the outer window on the screen: it covers x 200 to 499 and y 150
// to 349. An offset of kW - 2 or kH - 2 therefore lies in the right or bottom border.
constexpr int kL = 200;
constexpr int kT = 150;
constexpr int kW = 300;
constexpr int kH = 200;
} // namespace

TEST_F(SkinFormFrameTest, HitTestAnswersTheZoneOfEachCell)
{
    ResizeSkinForm resizable(nullptr);
    Put(resizable, kL, kT, kW, kH);
    DialogSkinForm dialog(nullptr);
    // The forms must not overlap, so that each point belongs to one window: the dialog starts at y
    // 400, below the first form's end at 350, and the main form at x 550, right of its end at 500.
    Put(dialog, kL, kT + 250, kW, kH);
    MainSkinForm main(nullptr);
    Put(main, kL + 350, kT, kW, kH);

    struct Case
    {
        int x, y;            // window point
        LRESULT resizable;   // answer of the resizable form
        // The loop compares this with the dialog only. The maximized form is checked separately at
        // the end, since its place and size differ.
        LRESULT fixedOrMaxd; // answer when not resizable (the dialog)
    };
    const Case cases[] = {
        {1, 1, HTTOPLEFT, HTBORDER},
        {1, 100, HTLEFT, HTBORDER},
        {150, 1, HTTOP, HTBORDER},
        {kW - 2, 1, HTTOPRIGHT, HTBORDER},
        {kW - 2, 100, HTRIGHT, HTBORDER},
        {kW - 2, kH - 2, HTBOTTOMRIGHT, HTBORDER},
        {150, kH - 2, HTBOTTOM, HTBORDER},
        {1, kH - 2, HTBOTTOMLEFT, HTBORDER},
        {1, 10, HTLEFT, HTBORDER},       // the left border beside the title bar
        {150, 10, HTCAPTION, HTCAPTION}, // title bar
        {150, 100, HTCLIENT, HTCLIENT},
        {kBorder, kBorder + kTitle, HTCLIENT, HTCLIENT}, // first client pixel
    };
    // The same window point is tried on both forms, each time shifted by that form's own origin,
    // because Hit takes screen coordinates.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(Hit(resizable, kL + c.x, kT + c.y), c.resizable);
        EXPECT_EQ(Hit(dialog, kL + c.x, kT + 250 + c.y), c.fixedOrMaxd);
    }
    // The main window's menu bar lies below its title bar.
    EXPECT_EQ(Hit(main, kL + 350 + 150, kT + kBorder + kTitle + 5), HTMENU);
    // The offset kMenu is the first row past the menu bar, so this pins the bar's height, while
    // the 5 above lies inside it.
    EXPECT_EQ(Hit(main, kL + 350 + 150, kT + kBorder + kTitle + kMenu), HTCLIENT);

    // Maximized, the edges no longer size.
    resizable.Maximize();
    Pump();
    ASSERT_TRUE(resizable.IsMaximized());
    const int w = resizable.GetWidth();
    RECT r{};
    // Maximizing moves the window away from kL and kT, so the points are built from the rectangle
    // the platform reports.
    GetWindowRect(resizable.GetHandle(), &r);
    EXPECT_EQ(Hit(resizable, r.left + 1, r.top + 1), HTBORDER);
    EXPECT_EQ(Hit(resizable, r.left + w - 2, r.top + 100), HTBORDER);
    EXPECT_EQ(Hit(resizable, r.left + 150, r.top + 10), HTCAPTION);
}

TEST_F(SkinFormFrameTest, ClientAreaIsInsideTheMarginsAndTheRegionIsRounded)
{
    ResizeSkinForm resizable(nullptr);
    Put(resizable, kL, kT, kW, kH);
    MainSkinForm main(nullptr);
    Put(main, kL, kT + 250, kW, kH);

    RECT client{};
    GetClientRect(resizable.GetHandle(), &client);
    EXPECT_EQ(client.right, kW - 2 * kBorder);
    EXPECT_EQ(client.bottom, kH - 2 * kBorder - kTitle);
    // Client point (0, 0) converted to the screen shows where the margins put the client area: x
    // 200 + 4 and y 150 + 4 + 20.
    POINT origin{0, 0};
    ClientToScreen(resizable.GetHandle(), &origin);
    EXPECT_EQ(origin.x, kL + kBorder);
    EXPECT_EQ(origin.y, kT + kBorder + kTitle);
    // The literals 8 and 28 stand for two borders of 4 and, in the height, a title bar of 20 as
    // well, giving 292 by 172.
    EXPECT_EQ(resizable.GetSkinClientSize(), GPoint(kW - 8, kH - 28));

    GetClientRect(main.GetHandle(), &client);
    EXPECT_EQ(client.bottom, kH - 2 * kBorder - kTitle - kMenu);

    // The rounded rectangle (0, 0, w + 1, h + 1) with corners of 5 by 5.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one made first.
    // The copy belongs to the test, which deletes it at the end.
    ASSERT_NE(GetWindowRgn(resizable.GetHandle(), region), ERROR);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    // Only a lower bound, because the rounded rectangle is made one larger than the window on the
    // right and bottom.
    EXPECT_GE(box.right, kW);
    EXPECT_GE(box.bottom, kH);
    // The corner pixel is cut off by the rounding, while (3, 3) and the middle of the top edge
    // remain inside.
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 3, 3));
    EXPECT_TRUE(PtInRegion(region, 150, 0));
    EXPECT_FALSE(PtInRegion(region, kW - 1, kH - 1) && PtInRegion(region, 0, kH - 1) &&
                 PtInRegion(region, 0, 0));
    DeleteObject(region);
}

TEST_F(SkinFormFrameTest, DraggingTheTitleBarMovesTheFormByThePointersMovement)
{
    ResizeSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    MoveTo(kL + 100, kT + 10);
    Down(kL + 100, kT + 10);
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragMove);
    // The move comes in two steps, and the end position must reflect the whole way from the press:
    // x 100 to 137 gives 37, y 10 to 40 gives 30.
    MoveTo(kL + 120, kT + 15);
    MoveTo(kL + 137, kT + 40);
    Up(kL + 137, kT + 40);
    EXPECT_EQ(form.GetLeft(), kL + 37);
    EXPECT_EQ(form.GetTop(), kT + 30);
    EXPECT_EQ(form.GetWidth(), kW);
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragNone);
    // The drag holds the mouse capture, which must be given back when the button goes up.
    EXPECT_EQ(GetCapture(), nullptr);
    // The platform agrees where the window is.
    RECT r{};
    // GetLeft and GetTop are the form's own record, so the platform's rectangle is compared too,
    // in case the two drift apart.
    GetWindowRect(form.GetHandle(), &r);
    EXPECT_EQ(r.left, kL + 37);
    EXPECT_EQ(r.top, kT + 30);
}

TEST_F(SkinFormFrameTest, SizingFromEachEdgeAndCornerKeepsTheMinimum)
{
    struct Case
    {
        const char* name;
        int x, y;   // window point pressed
        int dx, dy; // pointer movement
        int left, top, width, height;
    };
    // The side that is dragged moves and the opposite one stays. For "bottom-left", -7 and 9 move
    // the left edge to 193, widen the form to 307 and make it 209 high, with the top unchanged.
    // For "left past minimum", 250 would leave a width of 50; it is held at 150, so the left edge
    // stops at 500 - 150 = 350.
    const Case cases[] = {
        {"left", 1, 100, -20, 0, kL - 20, kT, kW + 20, kH},
        {"right", kW - 2, 100, 25, 0, kL, kT, kW + 25, kH},
        {"top", 150, 1, 0, -10, kL, kT - 10, kW, kH + 10},
        {"bottom", 150, kH - 2, 0, 30, kL, kT, kW, kH + 30},
        {"top-left", 1, 1, 10, 15, kL + 10, kT + 15, kW - 10, kH - 15},
        {"top-right", kW - 2, 1, 5, -5, kL, kT - 5, kW + 5, kH + 5},
        {"bottom-right", kW - 2, kH - 2, -20, -30, kL, kT, kW - 20, kH - 30},
        {"bottom-left", 1, kH - 2, -7, 9, kL - 7, kT, kW + 7, kH + 9},
        // Clamped: the opposite edge stays put.
        {"left past minimum", 1, 100, 250, 0, kL + kW - 150, kT, 150, kH},
        {"top past minimum", 150, 1, 0, 180, kL, kT + kH - 100, kW, 100},
        {"bottom-right past minimum", kW - 2, kH - 2, -250, -250, kL, kT, 150, 100},
        {"right past maximum", kW - 2, 100, 400, 0, kL, kT, 600, kH},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh form per row, so that each starts from the same bounds and no row depends on the
        // one before.
        MinSizeForm form(nullptr);
        Put(form, kL, kT, kW, kH);
        MoveTo(kL + c.x, kT + c.y);
        Down(kL + c.x, kT + c.y);
        ASSERT_EQ(form.GetDragMode(), SkinForm::DragSize);
        // A halfway step makes the form resize twice in one drag. Rounding of the half, -7 / 2
        // being -3, does not matter, because the next step goes to the full distance.
        MoveTo(kL + c.x + c.dx / 2, kT + c.y + c.dy / 2);
        MoveTo(kL + c.x + c.dx, kT + c.y + c.dy);
        Up(kL + c.x + c.dx, kT + c.y + c.dy);
        EXPECT_EQ(form.GetLeft(), c.left);
        EXPECT_EQ(form.GetTop(), c.top);
        EXPECT_EQ(form.GetWidth(), c.width);
        EXPECT_EQ(form.GetHeight(), c.height);
        EXPECT_EQ(form.GetDragMode(), SkinForm::DragNone);
    }
}

TEST_F(SkinFormFrameTest, ADialogIsNotSizedFromItsEdges)
{
    DialogSkinForm dialog(nullptr);
    Put(dialog, kL, kT, kW, kH);
    MoveTo(kL + kW - 2, kT + 100);
    // The press lands in the right border, where the dialog answers HTBORDER instead of a sizing
    // zone. The pointer then travels 42 pixels, and the bounds must come out untouched.
    Down(kL + kW - 2, kT + 100);
    MoveTo(kL + kW + 40, kT + 100);
    Up(kL + kW + 40, kT + 100);
    EXPECT_EQ(dialog.GetBoundsRect(), GRect(kL, kT, kL + kW, kT + kH));
}

TEST_F(SkinFormFrameTest, LosingTheCaptureInADragEndsTheDrag)
{
    ResizeSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    MoveTo(kL + 100, kT + 10);
    Down(kL + 100, kT + 10);
    ASSERT_EQ(form.GetDragMode(), SkinForm::DragMove);
    // The point is in the client area, as the same check after the drag shows, so HTNOWHERE comes
    // from the drag alone.
    EXPECT_EQ(Hit(form, kL + 150, kT + 100), HTNOWHERE); // no platform moving while dragging

    // Another window takes the mouse.
    SetCapture(m_host->GetHandle());
    Pump();
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragNone);
    EXPECT_EQ(Hit(form, kL + 150, kT + 100), HTCLIENT);
    // The capture and the button are both released here so that the second half starts from a
    // normal mouse state.
    ReleaseCapture();
    Up(kL + 100, kT + 10);

    // WM_CANCELMODE ends a sizing drag as well.
    MoveTo(kL + kW - 2, kT + 100);
    Down(kL + kW - 2, kT + 100);
    ASSERT_EQ(form.GetDragMode(), SkinForm::DragSize);
    SendMessageA(form.GetHandle(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragNone);
    // The hit test must answer with the sizing zone again, which shows that the drag's HTNOWHERE
    // did not stick.
    EXPECT_EQ(Hit(form, kL + kW - 2, kT + 100), HTRIGHT);
    Up(kL + kW - 2, kT + 100);
}

TEST_F(SkinFormFrameTest, HitTestOfAChildWindowUsesItsOwnScreenPlace)
{
    // A skinned form living as a child window in another window, as picture windows do.
    ResizeSkinForm child(nullptr);
    child.SetParentWindow(m_host->GetHandle());
    child.SetBounds(30, 20, 200, 150); // parent coordinates
    ASSERT_TRUE(child.SetFormSkin(m_skin.get()));
    child.Show();
    Pump();
    // Hit and the mouse helpers work in screen coordinates, so the child's place in its parent is
    // added to the host's origin.
    const int x0 = kHostX + 30;
    const int y0 = kHostY + 20;
    EXPECT_EQ(Hit(child, x0 + 1, y0 + 1), HTTOPLEFT);
    EXPECT_EQ(Hit(child, x0 + 100, y0 + 10), HTCAPTION);
    EXPECT_EQ(Hit(child, x0 + 100, y0 + 80), HTCLIENT);
    EXPECT_EQ(Hit(child, x0 + 198, y0 + 148), HTBOTTOMRIGHT);

    // Dragging its title bar moves it within the parent by the pointer's movement.
    MoveTo(x0 + 100, y0 + 10);
    Down(x0 + 100, y0 + 10);
    MoveTo(x0 + 110, y0 + 25);
    Up(x0 + 110, y0 + 25);
    // The form's bounds stay in parent coordinates during a drag: 30 + 10 and 20 + 15. A mix-up
    // with screen coordinates would add the host's origin.
    EXPECT_EQ(child.GetLeft(), 40);
    EXPECT_EQ(child.GetTop(), 35);
}

TEST_F(SkinFormFrameTest, ActivationRepaintsTheFrameInItsColours)
{
    ResizeSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    form.SetActive(false);
    Pump();
    // The top border's band and the title bar's gradient, inactive.
    EXPECT_EQ(WindowPixel(form, 100, 1), SheetColor(50, 301));
    EXPECT_EQ(WindowPixel(form, 200, kBorder + 2), SheetColor(100, 202));
    form.SetActive(true);
    Pump();
    EXPECT_EQ(WindowPixel(form, 100, 1), SheetColor(50, 1801));
    EXPECT_EQ(WindowPixel(form, 200, kBorder + 2), SheetColor(100, 1902));
    EXPECT_EQ(WindowPixel(form, 1, 100), SheetColor(41, 1800));         // left border
    EXPECT_EQ(WindowPixel(form, kW - 2, kH - 2), SheetColor(32, 1802)); // bottom-right corner
    EXPECT_EQ(WindowPixel(form, 150, kH - 3), SheetColor(70, 1801));    // bottom border

    // The platform's WM_NCACTIVATE deactivates it too.
    SendMessageA(form.GetHandle(), WM_NCACTIVATE, 0, 0);
    EXPECT_FALSE(form.IsActive());
    EXPECT_EQ(WindowPixel(form, 100, 1), SheetColor(50, 301));
}

TEST_F(SkinFormFrameTest, SetTextChangesThePaintedCaptionOnly)
{
    ResizeSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    form.SetActive(true);
    // Turns the left half of the title bar, without the border, into a string, so that two states
    // can be compared as a whole. It pumps first so that pending painting is done before the
    // pixels are read.
    auto titleBar = [&]
    {
        Pump();
        raster::OwnedSurface s = win32::ReadWindowPixels(form.GetHandle());
        std::string pixels;
        for (int y = kBorder; y < kBorder + kTitle; ++y)
            for (int x = kBorder; x < kW / 2; ++x)
                pixels += std::to_string(PixelAt(s, x, y)) + ",";
        return pixels;
    };
    const std::string empty = titleBar();
    SetWindowTextA(form.GetHandle(), "Levels");
    // The text set through the platform must arrive as the form's caption, although GetWindowTextA
    // below does not return it.
    EXPECT_EQ(std::string(form.GetCaption().GetData()), "Levels");
    const std::string levels = titleBar();
    EXPECT_NE(levels, empty);
    char text[32] = {};
    GetWindowTextA(form.GetHandle(), text, sizeof(text));
    EXPECT_STRNE(text, "Levels"); // the platform's own text is not changed
    // White caption text lies in the title bar.
    bool white = false;
    raster::OwnedSurface s = win32::ReadWindowPixels(form.GetHandle());
    for (int y = kBorder; y < kBorder + kTitle && !white; ++y)
        for (int x = kBorder; x < kW / 2 && !white; ++x)
            white = PixelAt(s, x, y) == 0xFFFFFF;
    EXPECT_TRUE(white);
    form.SetCaption("Curves");
    // Compared with the "Levels" picture rather than the empty one, so a title bar that was not
    // repainted fails.
    EXPECT_NE(titleBar(), levels);
}

TEST_F(SkinFormFrameTest, APictureWindowKeepsThePointerInItsParentWhileDragged)
{
    // A picture window lives in its parent: moving it clips the pointer to the parent.
    class PictureForm : public ResizeSkinForm
    {
      public:
        // The kind is set in a subclass constructor, so it is in place before the window is shown
        // and dragged.
        explicit PictureForm(TComponent* owner) : ResizeSkinForm(owner) { m_formKind = KindPicture; }
    } child(nullptr);
    child.SetParentWindow(m_host->GetHandle());
    ASSERT_TRUE(child.SetFormSkin(m_skin.get()));
    child.Show();
    Pump();
    child.SetBounds(30, 20, 200, 150);
    Pump();
    const int x0 = kHostX + 30;
    const int y0 = kHostY + 20;
    MoveTo(x0 + 100, y0 + 10);
    Down(x0 + 100, y0 + 10);
    RECT clip{};
    // The clip is read right after the press, without any movement: it must be in force as soon as
    // the drag starts and match the host's rectangle.
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, kHostX);
    EXPECT_EQ(clip.top, kHostY);
    EXPECT_EQ(clip.right, kHostX + kHostW);
    EXPECT_EQ(clip.bottom, kHostY + kHostH);
    Up(x0 + 100, y0 + 10);
    GetClipCursor(&clip);
    // The size of the screen is not fixed here, so the test asks only for a clip wider than the
    // host.
    EXPECT_GT(clip.right - clip.left, kHostW); // freed: the whole screen again
}

TEST_F(SkinFormFrameTest, AScrollFormIsNotMovedByItsTitleBar)
{
    ScrollSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    // The title bar still answers HTCAPTION, so what is tested is that the press itself starts no
    // drag, not that the zone is absent.
    ASSERT_EQ(Hit(form, kL + 100, kT + 10), HTCAPTION);
    MoveTo(kL + 100, kT + 10);
    Down(kL + 100, kT + 10);
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragNone);
    MoveTo(kL + 150, kT + 60);
    Up(kL + 150, kT + 60);
    EXPECT_EQ(form.GetBoundsRect(), GRect(kL, kT, kL + kW, kT + kH));
    // No drag means no capture may be left behind either.
    EXPECT_EQ(GetCapture(), nullptr);
}
