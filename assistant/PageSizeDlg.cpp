/*
 * Lets the user set a new picture size, as numbers or as an aspect ratio fitted to the original
 * size. Choosing a format or switching the crop box runs ApplyFormat, which fills both number
 * fields; the handlers of the number fields in turn clear the format and disable the crop box.
 * SetOriginalSize supplies the size to fit to, and until then a format changes nothing.
 */
#include "PageSizeDlg.h"

#include "GFunctor.h"
#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcNumEdit.h"
#include "GcTextBlock.h"
#include "RStr.h"

namespace
{
constexpr int kOriginalSizeText = 50122;
constexpr int kPlacementLines = 49692;
constexpr int kFormatLines = 50273;

// The ratios stand by index; the lines only label them.
constexpr double kFormatRatios[PageSizeDlg::kFormatCount] = {
    1.0, 3.0 / 2.0, 4.0 / 3.0, 9.0 / 7.0, 16.0 / 9.0, 2.0 / 3.0, 3.0 / 4.0, 7.0 / 9.0, 9.0 / 16.0,
};

// The resource text marks its line breaks with a backslash and an n; they become real ones, and
// the last line is ended as well.
GString Lines(int id)
{
    return LoadRStrGString(id).Replace("\\n", "\r\n") + "\r\n";
}

// A combo box gets its window from the host until it is placed, so that it can be filled now.
void FillBox(GcComboBox& box, int lines)
{
    if (GcComboBox::GetHostWindow())
        box.MoveToHostWindow();
    box.SetItemsText(Lines(lines));
    box.MoveToPeer();
}

} // namespace

PageSizeDlg::PageSizeDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("TbOriginalSize", TbOriginalSize);
    RequireComponent("CbPlacement", CbPlacement);
    RequireComponent("NeWidthPixel", NeWidthPixel);
    RequireComponent("NeHeightPixel", NeHeightPixel);
    RequireComponent("CbFormats", CbFormats);
    RequireComponent("ChCutBorders", ChCutBorders);
    BindOrThrow(templateName);
    FillBox(*CbFormats, kFormatLines);
    // Set after the box is filled, so that filling it cannot run the handler.
    CbFormats->SetOnChange(new GFunctor1_void<PageSizeDlg, GcComboBox*>(this, &PageSizeDlg::OnFormatChange));
    FillBox(*CbPlacement, kPlacementLines);
    CbPlacement->SetItemIndex(kCentrePlacement, false);
    // Cropping has a meaning just with a format, so the box waits for OnFormatChange to enable it.
    ChCutBorders->SetEnabled(false);
    ChCutBorders->SetOnChange(
        new GFunctor1_void<PageSizeDlg, GcCheckBox*>(this, &PageSizeDlg::OnCutBordersChange));
    using NumChange = GFunctor1_void<PageSizeDlg, GcNumEdit*>;
    NeWidthPixel->SetOnChange(new NumChange(this, &PageSizeDlg::OnWidthChange));
    NeHeightPixel->SetOnChange(new NumChange(this, &PageSizeDlg::OnHeightChange));
}

PageSizeDlg::~PageSizeDlg() = default;

double PageSizeDlg::FormatRatio(int index)
{
    // No selection, index -1, gives 0, which ApplyFormat takes as no format.
    return index >= 0 && index < kFormatCount ? kFormatRatios[index] : 0.0;
}

void PageSizeDlg::SetOriginalSize(const GPoint& size)
{
    m_originalWidth = size.x;
    m_originalHeight = size.y;
    GString numbers;
    numbers.Format(" %d x %d", size.x, size.y);
    TbOriginalSize->SetCaption(LoadRStrGString(kOriginalSizeText) + numbers);
    NeWidthPixel->SetValue(size.x);
    NeHeightPixel->SetValue(size.y);
}

GPoint PageSizeDlg::GetNewSize() const
{
    return GPoint(NeWidthPixel->GetIntValue(), NeHeightPixel->GetIntValue());
}

int PageSizeDlg::GetPlacement() const
{
    return CbPlacement->GetItemIndex();
}

void PageSizeDlg::OnFormatChange(GcComboBox*)
{
    ChCutBorders->SetEnabled(true);
    ApplyFormat();
}

void PageSizeDlg::OnCutBordersChange(GcCheckBox*)
{
    ApplyFormat();
}

void PageSizeDlg::OnWidthChange(GcNumEdit*)
{
    // A size set by number no longer follows a format.
    CbFormats->SetItemIndex(-1, false);
    ChCutBorders->SetEnabled(false);
}

void PageSizeDlg::OnHeightChange(GcNumEdit*)
{
    OnWidthChange(nullptr);
}

void PageSizeDlg::ApplyFormat()
{
    const double r = FormatRatio(CbFormats->GetItemIndex());
    // No format chosen, or no size to fit it to yet.
    if (r <= 0.0 || m_originalWidth <= 0 || m_originalHeight <= 0)
        return;
    const double w = m_originalWidth, h = m_originalHeight;
    // For 3000 x 2000 and 4:3, 1.5 is wider than 1.33: cropped, the width becomes 2667 and the
    // height stays; with borders, the width stays and the height becomes 2250.
    const bool wider = w / h > r;
    int width = m_originalWidth, height = m_originalHeight;
    // Cropped, the format fits inside the picture; else it surrounds it with borders.
    if (ChCutBorders->IsChecked() == wider)
        width = static_cast<int>(h * r + 0.5);
    else
        height = static_cast<int>(w / r + 0.5);
    // Neither side is ever set to 0.
    NeWidthPixel->SetValue(width == 0 ? 1 : width);
    NeHeightPixel->SetValue(height == 0 ? 1 : height);
}
