#include "TEffectParameterDlg.h"

#include "ColorVCL.h"
#include "Config.h"
#include "RStr.h"
#include "TForm.h"

namespace
{
// The form that the effect's own panel will fill; empty until then.
TForm* MakePanelForm()
{
    auto* form = new TForm(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, TEffectParameterDlg::kWidth, 300);
    form->SetColor(ColorVCL::ToTColor(g_config.colors[kDialogBgColor]));
    return form;
}
} // namespace

TEffectParameterDlg::TEffectParameterDlg(GcComponent* owner) : GcForm(owner, MakePanelForm())
{
    SetCaption(LoadRStrGString(49429));
    Hide();
}

TEffectParameterDlg::~TEffectParameterDlg() = default;

// Placeholders until the panel is built: binding only remembers the layer.
void TEffectParameterDlg::SetLayer(BV::Layer* layer)
{
    m_layer = layer;
}

void TEffectParameterDlg::RefreshPreview()
{
}

void TEffectParameterDlg::ClosePreview(bool)
{
}
