#include "ToolParamsTb.h"

ToolParamsTb::~ToolParamsTb() = default;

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
