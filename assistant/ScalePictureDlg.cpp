/*
 * Keeps four number fields consistent: pixels against percent for each side and, with the ratio
 * box checked, width against height. An edit first updates the other field of its own side;
 * HeightFromWidth or WidthFromHeight then carries both fields over to the other side. The
 * conversions work from the stored original size, so the handlers do nothing until SetOriginalSize
 * has supplied a positive one.
 */
#include "ScalePictureDlg.h"

#include "GFunctor.h"
#include "GcCheckBox.h"
#include "GcNumEdit.h"
#include "GcTextBlock.h"
#include "RStr.h"

namespace
{
constexpr int kOriginalSizeText = 50122;
} // namespace

ScalePictureDlg::ScalePictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("TbOriginalSize", TbOriginalSize);
    RequireComponent("NeWidthPixel", NeWidthPixel);
    RequireComponent("NeHeightPixel", NeHeightPixel);
    RequireComponent("NeWidthPercent", NeWidthPercent);
    RequireComponent("NeHeightPercent", NeHeightPercent);
    RequireComponent("ChKeepRatio", ChKeepRatio);
    BindOrThrow(templateName);
    using NumChange = GFunctor1_void<ScalePictureDlg, GcNumEdit*>;
    NeWidthPixel->SetOnChange(new NumChange(this, &ScalePictureDlg::OnWidthPixelChange));
    NeHeightPixel->SetOnChange(new NumChange(this, &ScalePictureDlg::OnHeightPixelChange));
    NeWidthPercent->SetOnChange(new NumChange(this, &ScalePictureDlg::OnWidthPercentChange));
    NeHeightPercent->SetOnChange(new NumChange(this, &ScalePictureDlg::OnHeightPercentChange));
    ChKeepRatio->SetOnChange(
        new GFunctor1_void<ScalePictureDlg, GcCheckBox*>(this, &ScalePictureDlg::OnKeepRatioChange));
}

ScalePictureDlg::~ScalePictureDlg() = default;

void ScalePictureDlg::SetOriginalSize(const GPoint& size)
{
    m_originalWidth = size.x;
    m_originalHeight = size.y;
    GString numbers;
    numbers.Format(" %d x %d", size.x, size.y);
    TbOriginalSize->SetCaption(LoadRStrGString(kOriginalSizeText) + numbers);
    NeWidthPixel->SetValue(size.x);
    NeHeightPixel->SetValue(size.y);
    NeWidthPercent->SetValue(100);
    NeHeightPercent->SetValue(100);
}

GPoint ScalePictureDlg::GetNewSize() const
{
    return GPoint(NeWidthPixel->GetIntValue(), NeHeightPixel->GetIntValue());
}

void ScalePictureDlg::OnWidthPixelChange(GcNumEdit*)
{
    if (!HasOriginal())
        return;
    // Truncated, not rounded: 333 of 1000 original pixels are 33.3 % and show as 33. The pixel
    // field keeps what was entered.
    NeWidthPercent->SetValue(static_cast<int>(NeWidthPixel->GetIntValue() * 100.0 / m_originalWidth));
    if (ChKeepRatio->IsChecked())
        HeightFromWidth();
}

void ScalePictureDlg::OnHeightPixelChange(GcNumEdit*)
{
    if (!HasOriginal())
        return;
    NeHeightPercent->SetValue(static_cast<int>(NeHeightPixel->GetIntValue() * 100.0 / m_originalHeight));
    if (ChKeepRatio->IsChecked())
        WidthFromHeight();
}

void ScalePictureDlg::OnWidthPercentChange(GcNumEdit*)
{
    if (!HasOriginal())
        return;
    NeWidthPixel->SetValue(static_cast<int>(NeWidthPercent->GetIntValue() * double(m_originalWidth) * 0.01));
    if (ChKeepRatio->IsChecked())
        HeightFromWidth();
}

void ScalePictureDlg::OnHeightPercentChange(GcNumEdit*)
{
    if (!HasOriginal())
        return;
    NeHeightPixel->SetValue(
        static_cast<int>(NeHeightPercent->GetIntValue() * double(m_originalHeight) * 0.01));
    if (ChKeepRatio->IsChecked())
        WidthFromHeight();
}

void ScalePictureDlg::OnKeepRatioChange(GcCheckBox*)
{
    // Checking the box makes the width the leading side: the height fields are overwritten from
    // it.
    if (HasOriginal() && ChKeepRatio->IsChecked())
        HeightFromWidth();
}

void ScalePictureDlg::HeightFromWidth()
{
    // With an original of 1600 x 1200 the ratio is 1.333; a new width of 801 gives 600.75, and the
    // added 0.5 makes the cast round it to 601.
    const double ratio = double(m_originalWidth) / double(m_originalHeight);
    NeHeightPixel->SetValue(static_cast<int>(NeWidthPixel->GetIntValue() / ratio + 0.5));
    // With the ratio kept both sides have the same percentage, so it is copied instead of being
    // derived from the rounded height.
    NeHeightPercent->SetValue(NeWidthPercent->GetIntValue());
}

void ScalePictureDlg::WidthFromHeight()
{
    const double ratio = double(m_originalHeight) / double(m_originalWidth);
    NeWidthPixel->SetValue(static_cast<int>(NeHeightPixel->GetIntValue() / ratio + 0.5));
    NeWidthPercent->SetValue(NeHeightPercent->GetIntValue());
}
