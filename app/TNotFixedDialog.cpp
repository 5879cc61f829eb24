#include "TNotFixedDialog.h"

#include "RStr.h"
#include "ShowMessageBox.h"

TNotFixedDialog::TNotFixedDialog(const GString& effectName, bool painted, bool offerKeepPaintLayer)
    : m_effectName(effectName), m_painted(painted), m_offerKeepPaintLayer(offerKeepPaintLayer)
{
}

TNotFixedDialog::~TNotFixedDialog() = default;

GString TNotFixedDialog::GetText() const
{
    return FormatRStr(m_painted ? 50197 : 50198, m_effectName);
}

int TNotFixedDialog::RunModal()
{
    switch (ShowMessageBox(GetText(), MsgButtonsYesNoCancel, MsgIconWarning, false, LoadRStrGString(49190)))
    {
    case MsgAnswerYes:
        return ResultApply;
    case MsgAnswerNo:
        return ResultDoNotApply;
    default:
        return ResultCancel;
    }
}
