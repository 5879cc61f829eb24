/*
 * Asks for a rotation angle and a crop choice and previews the turned picture. The number field
 * and the direction dial edit one angle: the handler of each stores it, passes it to the other
 * control and redraws the preview. The preview calls back for its rows; row 0 works out where the
 * turned picture lies, and the later rows reuse that to map their pixels back to the picture and
 * blend its layers. The window size is kept in the program settings, the crop choice in a static
 * that only OK updates.
 */
#include "TRotateDialog.h"

#include "ColorVCL.h"
#include "GcButton.h"
#include "GcNumEdit.h"
#include "Layer.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "RStr.h"
#include "SkinColors.h"
#include "TCallbackPreview.h"
#include "TCheckBox.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TMainForm.h"
#include "TPanel.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kTitle = 49301;
constexpr int kCropCaption = 49925;
constexpr int kAngleLabel = 50191;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
// Used when the settings hold no size, that is zero or less.
constexpr int kDefaultWidth = 412;
constexpr int kDefaultHeight = 378;

TPanel* MakePanel(TComponent* owner, TWinControl* parent)
{
    auto* panel = new TPanel(owner);
    panel->SetParent(parent);
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    panel->SetParentColor(true);
    return panel;
}

} // namespace

// Turns the picture's four corners about its centre (angle in radians, clockwise on screen since y
// runs down), moves their bounding box to the origin, then shrinks and centres it. The early
// return comes before valid is set, and ToPicture and the row drawing depend on that flag.
RotatePreviewGeometry RotatePreviewGeometry::Compute(int width, int height, int previewWidth,
                                                     int previewHeight, double angle)
{
    RotatePreviewGeometry g;
    // The scale divides by the room inside the frame: a preview of two pixels or less has none.
    if (width <= 0 || height <= 0 || previewWidth <= 2 || previewHeight <= 2)
        return g;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double in[4][2] = {
        {0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}};
    double out[4][2];
    double minX = 1e300, minY = 1e300;
    for (int i = 0; i < 4; ++i)
    {
        const double dx = in[i][0] - cx;
        const double dy = in[i][1] - cy;
        out[i][0] = c * dx - s * dy;
        out[i][1] = s * dx + c * dy;
        minX = std::min(minX, out[i][0]);
        minY = std::min(minY, out[i][1]);
    }
    double bw = 0, bh = 0;
    for (auto& p : out)
    {
        p[0] -= minX;
        p[1] -= minY;
        bw = std::max(bw, p[0]);
        bh = std::max(bh, p[1]);
    }
    // Two pixels per axis are held back for the frame. A 400 x 300 picture at angle 0 in a 202 x
    // 202 preview gives max(400 / 200, 300 / 200) = 2, so f is 0.5 and the box becomes 200 x 150.
    // At 1 or below nothing changes: small pictures are never enlarged.
    const double sc = std::max(bw / (previewWidth - 2), bh / (previewHeight - 2));
    double f = 1;
    if (sc > 1)
    {
        f = 1 / sc;
        for (auto& p : out)
        {
            p[0] /= sc;
            p[1] /= sc;
        }
        bw /= sc;
        bh /= sc;
    }
    // One axis at a time: centred, or from the frame to the far edge when it does not fit.
    auto place = [](double size, int room, double& offset, int& low, int& high)
    {
        if (size >= room)
        {
            offset = 0;
            low = 1;
            high = room - 1;
            return;
        }
        // In the same example x gets offset 1 and the range 1 to 201, y gets offset 26 and the
        // range 26 to 176. The low end is at least 1 and the high end at most room - 1, so a frame
        // line fits on both sides.
        offset = (room - size) / 2;
        low = std::max(1, static_cast<int>(offset));
        high = std::min(room - 1, static_cast<int>(offset + size + 0.5));
    };
    place(bw, previewWidth, g.offsetX, g.left, g.right);
    place(bh, previewHeight, g.offsetY, g.top, g.bottom);
    for (auto& p : out)
    {
        p[0] += g.offsetX;
        p[1] += g.offsetY;
    }

    // The crop sizes are used as half extents: the outline runs from the box centre minus a to the
    // centre plus a, after scaling to preview pixels.
    double hw = 0, hh = 0;
    GetRotationCropSize(width, height, angle, &hw, &hh);
    const int a = static_cast<int>(hw * f);
    const int b = static_cast<int>(hh * f);
    g.cropLeft = static_cast<int>(g.offsetX + bw / 2 - a);
    g.cropRight = static_cast<int>(g.offsetX + bw / 2 + a);
    g.cropTop = static_cast<int>(g.offsetY + bh / 2 - b);
    g.cropBottom = static_cast<int>(g.offsetY + bh / 2 + b);

    // Top-left, top-right and bottom-left span the picture's axes.
    const int pick[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
    {
        g.corners[i][0] = out[pick[i]][0];
        g.corners[i][1] = out[pick[i]][1];
    }
    g.boundsWidth = bw;
    g.boundsHeight = bh;
    g.scale = f;
    g.valid = true;
    g.pictureWidth = width;
    g.pictureHeight = height;
    return g;
}

// Inverts the preview mapping by Cramer's rule, where e1 and e2 are the preview steps for one
// picture pixel right and down. For the 400 x 300 example, the corner is (1, 26) and the steps are
// 0.5, so preview point (101, 101) gives u = 200 and v = 150, the picture's centre. Results may
// lie outside the picture; the caller has to check. On false u and v are left untouched.
bool RotatePreviewGeometry::ToPicture(double x, double y, double& u, double& v) const
{
    if (!valid)
        return false;
    const double e1x = (corners[1][0] - corners[0][0]) / pictureWidth;
    const double e1y = (corners[1][1] - corners[0][1]) / pictureWidth;
    const double e2x = (corners[2][0] - corners[0][0]) / pictureHeight;
    const double e2y = (corners[2][1] - corners[0][1]) / pictureHeight;
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0)
        return false;
    const double dx = x - corners[0][0];
    const double dy = y - corners[0][1];
    u = (dx * e2y - dy * e2x) / det;
    v = (e1x * dy - e1y * dx) / det;
    return true;
}

// Returned by reference so that OkClick can write it; the choice lasts until the program ends, and
// the next dialog starts from it.
bool& TRotateDialog::RememberedCrop()
{
    static bool crop = false;
    return crop;
}

TRotateDialog::TRotateDialog(TComponent* owner) : ResizeSkinForm(owner)
{
    SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    m_eraseBackground = true;
    HandleNeeded();
    GetConstraints()->SetMinWidth(kMinWidth);
    GetConstraints()->SetMinHeight(kMinHeight);
    // The destructor saved this size; the minimum is applied again because the stored value may be
    // smaller.
    SetWidth(std::max(kMinWidth, g_config.rotDlgWidth > 0 ? g_config.rotDlgWidth : kDefaultWidth));
    SetHeight(std::max(kMinHeight, g_config.rotDlgHeight > 0 ? g_config.rotDlgHeight : kDefaultHeight));
    SetCaption(LoadRStrGString(kTitle));

    Panel3 = MakePanel(this, this);
    GroupBox = new TGroupBox(this);
    GroupBox->SetParent(Panel3);

    Preview = new TCallbackPreview(this);
    Preview->SetParent(GroupBox);
    Preview->SetCallback([this](int row, uint32_t* pixels) { DrawPreviewRow(row, pixels); });

    CropBox = new TCheckBox(this);
    CropBox->SetParent(GroupBox);
    CropBox->SetCaption(LoadRStr(kCropCaption));
    CropBox->SetChecked(RememberedCrop());
    // The row drawing reads this member, so it has to start out equal to the box.
    m_crop = RememberedCrop();
    CropBox->OnClick = [this](TObject*) { CropBoxClick(); };

    Panel1 = MakePanel(this, GroupBox);
    Label1 = new TLabel(this);
    Label1->SetParent(Panel1);
    Label1->SetBounds(13, 12, 40, 13);
    Label1->SetCaption((LoadRStrGString(kAngleLabel) + ":").GetData());

    AngleEdit = std::make_unique<GcNumEdit>(nullptr);
    AngleEdit->SetParentWindow(Panel1);
    AngleEdit->SetBounds(64, 40, 49, 23);
    AngleEdit->SetRange(0, 360);
    AngleEdit->SetStep(1);
    // Set before the handler is attached, because AngleEditChange uses DegControl, which is
    // created further down.
    AngleEdit->SetValue(0);
    AngleEdit->SetOnChange(
        new GFunctor1_void<TRotateDialog, GcNumEdit*>(this, &TRotateDialog::AngleEditChange));
    AngleEdit->Show();

    Label2 = new TLabel(this);
    Label2->SetParent(Panel1);
    Label2->SetBounds(117, 42, 8, 13);
    // The degree sign in UTF-8.
    Label2->SetCaption("\xC2\xB0");

    DegControl = new TDirectionControl(this, 0);
    DegControl->SetParent(Panel1);
    DegControl->SetBounds(10, 32, 39, 39);
    DegControl->SetDirection(0);
    DegControl->OnChange = [this](TObject*) { DegControlChange(); };

    Panel2 = MakePanel(this, this);
    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(Panel2);
    OkButton->SetBounds(23, 2, 73, 25);
    OkButton->SetCaption(LoadRStrGString(kOk));
    OkButton->SetOnClick(new GFunctor1_void<TRotateDialog, GcButton*>(this, &TRotateDialog::OkClick));
    OkButton->Show();
    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(Panel2);
    CancelButton->SetBounds(110, 2, 73, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancel));
    CancelButton->SetOnClick(new GFunctor1_void<TRotateDialog, GcButton*>(this, &TRotateDialog::CancelClick));
    CancelButton->Show();
    // Enter and Escape, as in every dialog.
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    LayOut();
    OnResize = [this](TObject*) { LayOut(); };
    SetCentered(true);

    while (m_angle > 360)
        m_angle -= 360;
    // Under another owner no picture is fetched. The active picture may also be null, in which
    // case the rows show only the background.
    if (auto* main = dynamic_cast<TMainForm*>(owner))
        m_picture = main->GetActivePicture();
    m_background = g_skinColors[kDialogBgColor].GetRGB() & 0xFFFFFF;
    // GetSysColor returns blue in the high byte, while the preview pixels hold red there.
    m_shadow = SwapRedBlue(GetSysColor(COLOR_BTNSHADOW));
    m_highlight = SwapRedBlue(GetSysColor(COLOR_BTNHIGHLIGHT));
    // Comes last, since drawing the rows needs the picture and the colours set above.
    Preview->RecreateBitmap();
}

TRotateDialog::~TRotateDialog()
{
    // No row is asked for while the windows go.
    if (Preview)
        Preview->ClearBitmap();
    // Saved however the dialog was closed, Cancel included.
    g_config.rotDlgWidth = GetWidth();
    g_config.rotDlgHeight = GetHeight();
    // These controls have no owner and sit in the panels' windows, so they are released while the
    // panels still exist.
    CancelButton.reset();
    OkButton.reset();
    AngleEdit.reset();
}

// Runs once from the constructor and then on every resize. The preview takes what the fixed-size
// controls leave: a 400 x 350 client area gives a group box of 393 x 319, a preview of 246 x 272
// and the button panel at (98, 323).
void TRotateDialog::LayOut()
{
    if (!Panel3 || !Panel2 || !Preview)
        return;
    const int cw = GetClientWidth();
    const int ch = GetClientHeight();
    Panel3->SetBounds(0, 0, cw, std::max(0, ch - 31));
    const int gw = std::max(0, cw - 7);
    const int gh = Panel3->GetHeight();
    GroupBox->SetBounds(4, 0, gw, gh);
    Preview->SetBounds(7, 15, std::max(1, gw - 147), std::max(1, gh - 47));
    CropBox->SetBounds(26, gh - 25, 193, 17);
    Panel1->SetBounds(gw - 138, 16, 128, 185);
    Panel2->SetBounds((cw - 204) / 2, ch - 27, 204, 27);
}

// A disabled box counts as no crop even when it is ticked; the outline in the preview follows the
// same rule.
bool TRotateDialog::GetCrop() const
{
    return CropBox->GetEnabled() && CropBox->GetChecked();
}

void TRotateDialog::AngleEditChange(GcNumEdit* edit)
{
    m_angle = edit->GetValue();
    // The dial counts in hundredths of a degree: 45.5 becomes 4550, and anything finer is cut off.
    DegControl->SetDirection(static_cast<int>(m_angle * 100));
    Preview->Redraw();
}

void TRotateDialog::DegControlChange()
{
    m_angle = DegControl->GetDirection() * 0.01;
    AngleEdit->SetValue(m_angle);
    Preview->Redraw();
}

void TRotateDialog::CropBoxClick()
{
    m_crop = CropBox->GetChecked();
    Preview->Redraw();
}

void TRotateDialog::OkClick(GcButton*)
{
    RememberedCrop() = CropBox->GetChecked();
    SetModalResult(mrOk);
}

void TRotateDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

// Fills one row of preview-width pixels. Row 0 must be drawn first, because it refreshes the
// geometry for the current angle, picture and preview size, and the other rows rely on it.
void TRotateDialog::DrawPreviewRow(int row, uint32_t* pixels)
{
    const int pw = Preview->GetWidth();
    const int ph = Preview->GetHeight();
    if (row == 0)
        m_geometry = m_picture
                         ? RotatePreviewGeometry::Compute(m_picture->GetWidth(), m_picture->GetHeight(), pw,
                                                          ph, m_angle * 3.141592653589793 * (1.0 / 180))
                         : RotatePreviewGeometry();
    std::fill(pixels, pixels + pw, m_background);
    const RotatePreviewGeometry& g = m_geometry;
    if (!g.valid || row < g.top - 1 || row > g.bottom)
        return;
    // The shadow runs along the top and left and the highlight along the bottom and right, which
    // makes the picture look sunken.
    if (row == g.top - 1)
    {
        for (int x = std::max(0, g.left - 1); x <= g.right - 1 && x < pw; ++x)
            pixels[x] = m_shadow;
        return;
    }
    if (row == g.bottom)
    {
        for (int x = std::max(0, g.left); x <= g.right && x < pw; ++x)
            pixels[x] = m_highlight;
        return;
    }
    if (g.left - 1 >= 0)
        pixels[g.left - 1] = m_shadow;
    if (g.right < pw)
        pixels[g.right] = m_highlight;
    const bool crop = m_crop && CropBox->GetEnabled();
    const unsigned char* gamma = MonitorGammaTable.data();
    for (int x = g.left; x < g.right && x < pw; ++x)
    {
        uint32_t pixel = m_background;
        double u = 0, v = 0;
        // The test for positive values is made before the cast, which cuts towards zero: u = -0.4
        // would otherwise become column 0 and smear the picture's edge outwards.
        const bool inside = g.ToPicture(x, row, u, v) && u > 0 && v > 0;
        const int ui = static_cast<int>(u);
        const int vi = static_cast<int>(v);
        // Layers are blended in index order, each over the result so far, taking the nearest
        // source pixel without smoothing.
        for (int i = 0; i < m_picture->GetLayerCount(); ++i)
        {
            BV::Layer* layer = m_picture->GetLayer(i);
            if (!layer || !layer->IsVisible())
                continue;
            PixMapARGB32* map = layer->GetPixels();
            const GPoint at = layer->GetPosition();
            const int lx = ui - at.x;
            const int ly = vi - at.y;
            if (!inside || !map || lx < 0 || ly < 0 || lx >= map->GetWidth() || ly >= map->GetHeight())
            {
                // Where the bottom layer is visible but does not reach, the base becomes black
                // instead of the dialog colour; layers above can still blend over it.
                if (i == 0)
                    pixel = 0;
                continue;
            }
            const uint32_t source = *map->GetPixelPtr(lx, ly);
            // A fully transparent source pixel leaves what is below it unchanged.
            if (source >> 24)
                pixel = BlendPixel(pixel, source, layer->GetMixOp(), layer->GetTransparency());
        }
        // Bit 2 of the coordinate makes dashes of four pixels on and four off: 0 to 3 are plain, 4
        // to 7 marked. The lines cross the whole framed area, not just the stretch between the
        // crop corners.
        const bool outline = crop && (((x == g.cropLeft || x == g.cropRight) && (row & 4)) ||
                                      ((row == g.cropTop || row == g.cropBottom) && (x & 4)));
        pixel = ApplyChannelTables(pixel & 0xFFFFFF, gamma);
        // Inverted after the gamma tables, so the outline is the exact complement of the colour
        // shown there.
        if (outline)
            pixel ^= 0xFFFFFF;
        pixels[x] = pixel;
    }
}
