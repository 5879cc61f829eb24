// The program's system message boxes: the default captions and one call that shows a box and
// answers with the program's own answer codes.
#pragma once
#include "GString.h"

// Buttons kinds of ShowMessageBox.
enum : int
{
    MsgButtonsOk = 0,
    MsgButtonsOkCancel = 1,
    MsgButtonsAbortRetryIgnore = 2,
    MsgButtonsYesNo = 3,
    MsgButtonsYesNoCancel = 4,
    MsgButtonsRetryCancel = 5,
    MsgButtonsCancelTryContinue = 6,
};

// Icon kinds of ShowMessageBox; the error, warning and information icons bring their default
// captions.
enum : int
{
    MsgIconNone = 0,
    MsgIconError = 1,
    MsgIconWarning = 2,
    MsgIconInformation = 3,
    MsgIconQuestion = 4,
};

// Answer codes of ShowMessageBox.
enum : int
{
    MsgAnswerOk = 0,
    MsgAnswerCancel = 1, // also a box closed without a button
    MsgAnswerAbort = 2,
    MsgAnswerYes = 3,
    MsgAnswerNo = 4,
    MsgAnswerContinue = 5,
    MsgAnswerIgnore = 6,
    MsgAnswerRetry = 7,
    MsgAnswerTryAgain = 8,
};

// The captions used when a box is shown with an empty caption.
void SetMessageBoxCaptions(const GString& information, const GString& error, const GString& warning);

// Shows a message box with the buttons and icon kinds (and a help button with the flag); an
// empty caption takes the icon's default caption. Returns the answer code of the button pressed.
int ShowMessageBox(const GString& text, int buttons, int icon, bool help, const GString& caption);
