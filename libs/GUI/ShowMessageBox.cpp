/*
 * Translates the program's button, icon and answer codes to and from those of the Windows message
 * box. ShowMessageBox picks the caption, combines the flags, shows the box and maps the pressed
 * button back through Answer. The application and the three captions are file-wide state; the
 * application is not owned, so it must be set to null before it is destroyed if boxes may still
 * follow.
 */
#include "ShowMessageBox.h"

#include "TApplication.h"
#include "msgbox.h"

namespace
{

TApplication* s_application = nullptr;
GString s_informationCaption;
GString s_errorCaption;
GString s_warningCaption;

UINT ButtonsType(int buttons)
{
    switch (buttons)
    {
    case MsgButtonsOkCancel:
        return MB_OKCANCEL;
    case MsgButtonsRetryCancel:
        return MB_RETRYCANCEL;
    case MsgButtonsYesNo:
        return MB_YESNO;
    case MsgButtonsYesNoCancel:
        return MB_YESNOCANCEL;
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
    case MsgIconInformation:
        return MB_ICONINFORMATION;
    case MsgIconWarning:
        return MB_ICONWARNING;
    case MsgIconError:
        return MB_ICONERROR;
    default:
        return 0;
    }
}

// An empty warning or error caption breaks out of the switch to reach the information caption,
// which may itself be empty.
GString DefaultCaption(int icon)
{
    switch (icon)
    {
    case MsgIconWarning:
        if (!s_warningCaption.IsEmpty())
            return s_warningCaption;
        break;
    case MsgIconError:
        if (!s_errorCaption.IsEmpty())
            return s_errorCaption;
        break;
    default:
        break;
    }
    return s_informationCaption;
}

// Windows gives 0 when a box could not be shown; the default turns that into Cancel, just like
// IDCANCEL, so callers cannot tell the two apart.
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

void SetMessageBoxApplication(TApplication* application)
{
    s_application = application;
}

void SetMessageBoxCaptions(const GString& information, const GString& error, const GString& warning)
{
    s_informationCaption = information;
    s_errorCaption = error;
    s_warningCaption = warning;
}

int ShowMessageBox(const GString& text, int buttons, int icon, bool help, const GString& caption)
{
    const GString shown = caption.IsEmpty() ? DefaultCaption(icon) : caption;
    // The parts use separate bits: Yes/No (0x4) with the warning icon (0x30) and help (0x4000)
    // gives 0x4034.
    const UINT type = ButtonsType(buttons) | IconType(icon) | (help ? MB_HELP : 0u);
    // Returns early because the steps below need the application.
    if (!s_application)
        return Answer(MessageBoxA(nullptr, text.GetData(), shown.GetData(), type));
    // A box behind a minimised program would wait unseen.
    s_application->Restore();
    s_application->BringToFront();
    return Answer(s_application->MessageBox(text.GetData(), shown.GetData(), type));
}

int ShowErrorBox(const GString& text)
{
    return ShowMessageBox(text, MsgButtonsOk, MsgIconError, false, s_errorCaption);
}
