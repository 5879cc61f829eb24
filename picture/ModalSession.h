// A mode that one picture enters for a while (a live effect, a painting stroke, a tool waiting for
// confirmation, a task-assistant page). It sits on its picture's stack of modal sessions, which
// owns it, and on the session service's stack. Every action done on the picture while it is on
// top goes to its own undo list; when it ends it either commits, giving one result action for
// the session below, or cancels and puts the picture back.
#pragma once
#include "GPoint.h"
#include "GString.h"
#include "PictureActionVector.h"
#include "Session.h"

namespace BV
{
class Picture;
}
class PictureAction;

class ModalSession : public BV::Session
{
  public:
    // Modes of Finish and of GetAutoCloseMode.
    enum : unsigned char
    {
        CloseCommit = 1,
        CloseCancel = 2
    };

    // The picture is not owned.
    explicit ModalSession(BV::Picture* picture) : m_picture(picture) {}
    // Takes the session off the session service's stack when it is still there, then deletes
    // the redo list and the undo list, each with its actions.
    ~ModalSession() override;

    bool IsModal() const override { return true; }
    // Modal sessions end through Finish.
    void End() override {}

    // The name of the mode, shown to the user.
    virtual GString GetTitle() const = 0;
    // Ends the mode. undoable is the picture's undo-on setting. The returned action (stands for
    // the session's whole work; may be null) belongs to the caller.
    virtual PictureAction* Finish(bool commit, bool undoable) = 0;
    // A question to ask before the session is closed without a decided mode; empty means
    // commit without asking.
    virtual GString GetCloseQuestion() const { return GString(); }
    // How the main window ends this session when it must free the picture without asking.
    virtual unsigned char GetAutoCloseMode() const { return CloseCancel; }
    // Told of every change the picture reports while the session is on its stack, before the
    // picture-changed callback: a session whose pixels follow other parts of the picture (the
    // selection, a mask) renders them again here, so that the windows show the result.
    virtual void OnPictureChange(const PictureAction& /*action*/) {}

    BV::Picture* GetPicture() const { return m_picture; }

    // Tells the user that the session's work could not be kept as an undo step (its backup
    // could not be written), so the session undid it.
    static void ReportResultNotKept();

    // The actions done while the session was on top, oldest first, and those undone.
    PictureActionVector& GetUndoList() { return m_undoList; }
    const PictureActionVector& GetUndoList() const { return m_undoList; }
    PictureActionVector& GetRedoList() { return m_redoList; }
    const PictureActionVector& GetRedoList() const { return m_redoList; }

    // The picture's size when the session was pushed; set by the picture.
    GPoint GetStartSize() const { return m_startSize; }
    void SetStartSize(const GPoint& size) { m_startSize = size; }

  protected:
    // Declared in this order so that the redo list goes first.
    PictureActionVector m_undoList;
    PictureActionVector m_redoList;
    GPoint m_startSize;
    BV::Picture* m_picture;
};
