// What the picture model asks of the program around it: the effect sessions, the paint effect and
// colour, questions to the user, the main window's untitled-picture count and window handle, the
// progress window, the session service and the backup of deformation bases. The layers above fill
// in the hooks at start-up; a hook left empty gives the answer of a program without that part (no
// effect session, no progress, no question asked).
#pragma once
#include "Effect.h"
#include "GColor.h"
#include "GString.h"
#include "wintypes.h"

#include <functional>

class PictureAction;
namespace BV
{
class Picture;
class Session;
} // namespace BV

struct PictureHost
{
    // Answers of askYesNoCancel.
    enum : int
    {
        AnswerYes = 0,
        AnswerNo = 1,
        AnswerCancel = 2
    };

    // True while any picture shows an effect session live.
    std::function<bool()> isEffectSessionActive;
    // A new effect of the built-in id, prepared and without preset, owned by the caller; null
    // when it cannot be made.
    std::function<Effect*(EffectId id)> createEffect;
    // The painting colour of the fills and the paint effect.
    std::function<GColor()> paintColor;
    // Asks a question with Yes, No and Cancel (a warning); one of the answers above.
    std::function<int(const GString& question)> askYesNoCancel;
    // Tells the user of an error.
    std::function<void(const GString& text)> showError;
    // The number for the next untitled picture (from 1); counts up with every call. 0 while there
    // is no main window.
    std::function<int()> nextUntitledNumber;
    // The main window's handle, the sender of the picture's messages to other programs.
    std::function<HWND()> mainWindow;
    // The progress window of long operations: shown with a status line and a maximum, stepped,
    // closed.
    std::function<void(const GString& status, int maximum)> progressBegin;
    std::function<void(int amount)> progressStep;
    std::function<void()> progressEnd;
    // A modal session joins or leaves the program-wide session stack.
    std::function<void(BV::Session* session)> sessionStarted;
    std::function<void(BV::Session* session)> sessionEnded;
    // Puts an action that changed layers' own pixels into a wrapper that backs up those layers'
    // deformation bases; the wrapper takes the action's place. False, the action unchanged,
    // when the wrapping fails.
    std::function<bool(BV::Picture* picture, PictureAction*& action)> wrapDeformationBackup;

    // The hooks with their defaults.
    bool IsEffectSessionActive() const { return isEffectSessionActive && isEffectSessionActive(); }
    Effect* CreateEffect(EffectId id) const { return createEffect ? createEffect(id) : nullptr; }
    // All channels 0 without a host, as the settings start.
    GColor GetPaintColor() const;
    // Cancel when nobody can be asked: nothing changes.
    int AskYesNoCancel(const GString& question) const
    {
        return askYesNoCancel ? askYesNoCancel(question) : AnswerCancel;
    }
    void ShowError(const GString& text) const
    {
        if (showError)
            showError(text);
    }
    // False, and no number, without a main window (no hook, or it answers 0).
    bool NextUntitledNumber(int& number) const;
    HWND GetMainWindow() const { return mainWindow ? mainWindow() : nullptr; }
    void ProgressBegin(const GString& status, int maximum) const
    {
        if (progressBegin)
            progressBegin(status, maximum);
    }
    void ProgressStep(int amount) const
    {
        if (progressStep)
            progressStep(amount);
    }
    void ProgressEnd() const
    {
        if (progressEnd)
            progressEnd();
    }
    void SessionStarted(BV::Session* session) const
    {
        if (sessionStarted)
            sessionStarted(session);
    }
    void SessionEnded(BV::Session* session) const
    {
        if (sessionEnded)
            sessionEnded(session);
    }
};

// The program's one host of the picture model; empty until the start-up fills it in.
extern PictureHost g_pictureHost;
