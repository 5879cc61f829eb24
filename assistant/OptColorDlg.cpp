#include "OptColorDlg.h"

#include "ColorConv.h"
#include "ColorVCL.h"
#include "CoreHost.h"
#include "Effect.h"
#include "GParamSet.h"
#include "GcButton.h"
#include "GcPanel.h"
#include "Layer.h"
#include "Picture.h"
#include "SkinColors.h"
#include "TColorWheel.h"
#include "TPanel.h"

namespace
{
// The automatic colour correction.
constexpr int kAutoColorCommand = 5;
} // namespace

OptColorDlg::OptColorDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BtAutoColor", BtAutoColor);
    BindOrThrow(templateName);
    BindCommandButton(BtAutoColor, kAutoColorCommand);

    m_wheelPanel = new TPanel(nullptr);
    m_wheelPanel->SetBounds(0, 0, kWheelSize, kWheelSize);
    m_wheel = new TColorWheel(m_wheelPanel);
    m_wheel->SetBounds(0, 0, kWheelSize, kWheelSize);
    m_wheel->SetParent(m_wheelPanel);
    m_wheel->OnChange = [this](TObject* sender) { WheelChange(sender); };
    m_wheel->SetBackgroundColor(g_skinColors[kDialogBgColor].GetRGB() & 0xFFFFFFu);
    m_wheelPanel->SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));

    m_wheelHost = new GcPanel(nullptr, nullptr);
    // Its own size, not the layout's.
    m_wheelHost->SetFixedSize(GPoint(kWheelSize, kWheelSize));
    m_wheelHost->AddControl(m_wheelPanel);
    Add(m_wheelHost);
}

OptColorDlg::~OptColorDlg()
{
    delete m_wheelHost;
    // With it the wheel it owns.
    delete m_wheelPanel;
}

void OptColorDlg::WheelChange(TObject*)
{
    // The wheel moves its marker by drawing outside its paint; painted again, it shows the marker
    // where the colour now is on every display.
    m_wheel->Invalidate();
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    m_wheel->GetHSB(hue, saturation, brightness);
    const RGBFloat rgb = HSBToRGB(hue, saturation, brightness);
    BV::Picture* picture = g_coreHost.GetActivePicture();
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    Effect* effect = layer ? layer->GetEffect() : nullptr;
    if (!effect)
        return;
    GParamSet params;
    effect->SaveParamsToSet(params);
    params.SetFloat("Red", rgb.red);
    params.SetFloat("Green", rgb.green);
    params.SetFloat("Blue", rgb.blue);
    effect->LoadParamsFromSet(params);
    effect->NotifyParamsChanged();
}
