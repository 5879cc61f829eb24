#include "ShowMessageBox.h"

#include "msgbox.h"

namespace
{

GString s_informationCaption;
GString s_errorCaption;
GString s_warningCaption;

UINT ButtonsType(int buttons)
{
    switch (buttons)
    {
    case MsgButtonsOkCancel:
        return MB_OKCANCEL;
    case MsgButtonsAbortRetryIgnore:
        return MB_ABORTRETRYIGNORE;
    case MsgButtonsYesNo:
        return MB_YESNO;
    case MsgButtonsYesNoCancel:
        return MB_YESNOCANCEL;
    case MsgButtonsRetryCancel:
        return MB_RETRYCANCEL;
    case MsgButtonsCancelTryContinue:
        return MB_CANCELTRYCONTINUE;
    default:
        return MB_OK;
    }
}

UINT IconType(int icon)
{
    switch (icon)
    {
    case MsgIconError:
        return MB_ICONERROR;
    case MsgIconWarning:
        return MB_ICONWARNING;
    case MsgIconInformation:
        return MB_ICONINFORMATION;
    case MsgIconQuestion:
        return MB_ICONQUESTION;
    default:
        return 0;
    }
}

GString DefaultCaption(int icon)
{
    switch (icon)
    {
    case MsgIconError:
        return s_errorCaption;
    case MsgIconWarning:
        return s_warningCaption;
    case MsgIconInformation:
        return s_informationCaption;
    default:
        return GString();
    }
}

int Answer(int id)
{
    switch (id)
    {
    case IDOK:
        return MsgAnswerOk;
    case IDABORT:
        return MsgAnswerAbort;
    case IDYES:
        return MsgAnswerYes;
    case IDNO:
        return MsgAnswerNo;
    case IDCONTINUE:
        return MsgAnswerContinue;
    case IDIGNORE:
        return MsgAnswerIgnore;
    case IDRETRY:
        return MsgAnswerRetry;
    case IDTRYAGAIN:
        return MsgAnswerTryAgain;
    default:
        return MsgAnswerCancel;
    }
}

} // namespace

void SetMessageBoxCaptions(const GString& information, const GString& error, const GString& warning)
{
    s_informationCaption = information;
    s_errorCaption = error;
    s_warningCaption = warning;
}

int ShowMessageBox(const GString& text, int buttons, int icon, bool help, const GString& caption)
{
    const GString shown = caption.IsEmpty() ? DefaultCaption(icon) : caption;
    const UINT type = ButtonsType(buttons) | IconType(icon) | (help ? MB_HELP : 0u) | MB_SETFOREGROUND;
    return Answer(MessageBoxA(nullptr, text.GetData(), shown.GetData(), type));
}
