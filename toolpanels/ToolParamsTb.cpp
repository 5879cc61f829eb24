#include "ToolParamsTb.h"

#include "FlowLayout.h"
#include "SkinColors.h"

ToolParamsTb::ToolParamsTb(GcComponent* owner) : GcPanel(owner, new FlowLayout(0, 0, 2, 4, 0))
{
    SetBackgroundColor(g_skinColors[kToolParamsTbBgColor]);
}

ToolParamsTb::~ToolParamsTb() = default;

GPoint ToolParamsTb::GetPreferredSize()
{
    return GPoint(GcPanel::GetPreferredSize().x, kHeight);
}

void ToolParamsTb::ShowOkCancel(const GString& confirmCaption, const GString& cancelCaption)
{
    m_confirmCaption = confirmCaption;
    m_cancelCaption = cancelCaption;
    m_okCancelShown = true;
}

void ToolParamsTb::HideOkCancel()
{
    m_okCancelShown = false;
}
