// The program's system message boxes: the application they are shown through, the default
// captions, and the calls that show a box and answer with the program's own answer codes.
#pragma once
#include "GString.h"

class TApplication;

// Buttons kinds of ShowMessageBox; any other value shows OK alone.
enum : int
{
    MsgButtonsOk = 0,
    MsgButtonsOkCancel = 1,
    MsgButtonsRetryCancel = 2,
    MsgButtonsYesNo = 3,
    MsgButtonsYesNoCancel = 4,
    MsgButtonsCancelTryContinue = 5,
};

// Icon kinds of ShowMessageBox; each icon brings its default caption. Any other value shows no
// icon and takes the information caption.
enum : int
{
    MsgIconNone = 0,
    MsgIconInformation = 1,
    MsgIconWarning = 2,
    MsgIconError = 3,
};

// Answer codes of ShowMessageBox.
enum : int
{
    MsgAnswerOk = 0,
    MsgAnswerCancel = 1, // also a box closed without a button, and any unexpected answer
    MsgAnswerAbort = 2,
    MsgAnswerYes = 3,
    MsgAnswerNo = 4,
    MsgAnswerContinue = 5,
    MsgAnswerIgnore = 6,
    MsgAnswerRetry = 7,
    MsgAnswerTryAgain = 8,
};

// The application object that is restored, brought to the front and owns the boxes; null shows
// them without an owner.
void SetMessageBoxApplication(TApplication* application);

// The default captions, empty until set.
void SetMessageBoxCaptions(const GString& information, const GString& error, const GString& warning);

// Shows a message box with the buttons and icon kinds (and a help button with the flag). An empty
// caption takes the icon's default caption, and when that is empty too the information caption.
// Returns the answer code of the button pressed.
int ShowMessageBox(const GString& text, int buttons, int icon, bool help, const GString& caption);

// An error box with one OK button and the error caption.
int ShowErrorBox(const GString& text);
