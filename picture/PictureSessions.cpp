// The undo history and the stack of modal sessions.
#include "Picture.h"

#include "DefaultModalSession.h"
#include "GTmpWaitCursor.h"
#include "ModalSession.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace BV
{

namespace
{

// Wraps an owned action for its deformation bases; on success the wrapper, which holds the action,
// takes its place in the pointer.
bool WrapOwnedDeformationBackup(Picture& picture, std::unique_ptr<PictureAction>& action)
{
    PictureAction* wrapped = action.release();
    const bool done = picture.WrapDeformationBackup(wrapped);
    action.reset(wrapped);
    return done;
}

} // namespace

// ---- Undo history and modal sessions

void Picture::CountUndoHistory()
{
    int64_t steps = 0;
    int64_t bytes = 0;
    for (const ModalSession* session : m_modalSessions)
        for (const PictureAction* action : session->GetUndoList())
        {
            ++steps;
            bytes += action->GetMemorySize();
        }
    m_undoSteps = static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX));
    m_undoBytes = bytes;
}

bool Picture::Execute(PictureAction* action)
{
    if (!action)
        return false;
    // Kept for undo, it goes to the undo list; otherwise it goes when this returns.
    std::unique_ptr<PictureAction> owned(action);
    GTmpWaitCursor wait;
    ModalSession* top = GetTopModalSession();
    if (!top || !action->Prepare())
        return false;

    const bool undoOn = m_undoSettings.undoOn;
    bool result = false;
    if (undoOn)
    {
        PictureActionVector& undoList = top->GetUndoList();
        try
        {
            // Room first: once the change is made, keeping the action must not fail.
            undoList.reserve(undoList.size() + 1);
        }
        catch (...)
        {
            return false;
        }
        if (!action->Toggle())
            return false;
        const bool wrapped = WrapOwnedDeformationBackup(*this, owned);
        action = owned.get();
        // A change that could not be undone whole (its layers' bases lost) is taken back, so
        // the picture is as it was and there is nothing to report. Should even that fail, the
        // action is kept as it is: undoable without the bases rather than an unreported change.
        if (!wrapped && action->Toggle())
            return false;
        // Room was made above: appending cannot fail.
        undoList.push_back(std::move(owned));
        // Whatever was undone before no longer fits the picture.
        top->GetRedoList().Clear();
        CountUndoHistory();
        result = true;
    }
    else
    {
        result = action->Apply(false);
    }

    if (result)
    {
        m_modified = true;
        NotifyChange(action);
        TrimUndoHistory();
    }
    return result;
}

bool Picture::Undo()
{
    GTmpWaitCursor wait;
    ModalSession* top = GetTopModalSession();
    if (!top || !m_undoSettings.undoOn || top->GetUndoList().empty())
        return false;
    PictureActionVector& undoList = top->GetUndoList();
    PictureActionVector& redoList = top->GetRedoList();
    const bool redoOn = m_undoSettings.redoOn;
    try
    {
        if (redoOn)
            redoList.reserve(redoList.size() + 1);
    }
    catch (...)
    {
        return false;
    }
    PictureAction* action = undoList.back();
    // An action whose undo failed is still done: it stays on the undo list, where the next
    // attempt finds it, rather than go to the redo list, whose redo would undo it.
    if (!action->Toggle())
        return false;
    // Without redo the action goes once the change is reported.
    std::unique_ptr<PictureAction> undone = undoList.TakeBack();
    if (redoOn)
        redoList.push_back(std::move(undone));
    CountUndoHistory();
    NotifyChange(action);
    TrimUndoHistory();
    return true;
}

bool Picture::Redo()
{
    GTmpWaitCursor wait;
    ModalSession* top = GetTopModalSession();
    if (!top || !m_undoSettings.redoOn || top->GetRedoList().empty())
        return false;
    PictureActionVector& undoList = top->GetUndoList();
    PictureActionVector& redoList = top->GetRedoList();
    try
    {
        undoList.reserve(undoList.size() + 1);
    }
    catch (...)
    {
        return false;
    }
    PictureAction* action = redoList.back();
    // A failed redo leaves the action undone on the redo list.
    if (!action->Toggle())
        return false;
    undoList.push_back(redoList.TakeBack());
    CountUndoHistory();
    NotifyChange(action);
    TrimUndoHistory();
    return true;
}

bool Picture::CanUndo() const
{
    const ModalSession* top = GetTopModalSession();
    return top && !top->GetUndoList().empty();
}

bool Picture::CanRedo() const
{
    const ModalSession* top = GetTopModalSession();
    return top && !top->GetRedoList().empty();
}

GString Picture::GetUndoName() const
{
    return CanUndo() ? GetTopModalSession()->GetUndoList().back()->GetName() : GString();
}

GString Picture::GetRedoName() const
{
    return CanRedo() ? GetTopModalSession()->GetRedoList().back()->GetName() : GString();
}

bool Picture::SetUndoSettings(const UndoSettings& settings)
{
    m_undoSettings = settings;
    TrimUndoHistory();
    return true;
}

void Picture::TrimUndoHistory()
{
    CountUndoHistory();
    const UndoSettings& limits = m_undoSettings;
    for (ModalSession* session : m_modalSessions)
    {
        PictureActionVector& undoList = session->GetUndoList();
        while (!undoList.empty())
        {
            const bool overSteps = limits.limitSteps && m_undoSteps > limits.maxSteps;
            const bool overMemory = limits.limitMemory && (m_undoBytes >> 20) > limits.maxMB;
            if (!overSteps && !overMemory)
                return;
            const std::unique_ptr<PictureAction> oldest = undoList.TakeFront();
            --m_undoSteps;
            m_undoBytes -= oldest->GetMemorySize();
        }
    }
}

bool Picture::WrapDeformationBackup(PictureAction*& action)
{
    if (!action)
        return false;
    bool pixelsChanged = false;
    for (const auto& entry : action->GetLayersChanges())
        pixelsChanged = pixelsChanged || entry.second.pixelsChanged;
    if (!pixelsChanged)
        return true;

    // Without a host that backs up the bases, they stay as they are.
    return !g_pictureHost.wrapDeformationBackup || g_pictureHost.wrapDeformationBackup(this, action);
}

bool Picture::PushModalSession(ModalSession* session)
{
    if (!session)
        return false;
    // Refused, the session goes when this returns.
    std::unique_ptr<ModalSession> owned(session);
    if (!session->IsModal() || FindModalSession(session->GetType()))
        return false;
    session->SetStartSize(GetSize());
    try
    {
        // On the stack, the picture owns it until it is popped.
        m_modalSessions.push_back(std::move(owned));
    }
    catch (...)
    {
        return false;
    }
    if (session->Start())
    {
        g_pictureHost.SessionStarted(session);
        return true;
    }
    g_pictureHost.SessionEnded(session);
    // Off the stack, it goes here.
    m_modalSessions.Take(session);
    return false;
}

bool Picture::PopModalSession(unsigned char mode)
{
    if (m_modalSessions.empty())
        return true;
    ModalSession* session = m_modalSessions.back();
    bool commit = mode == PopCommit;
    if (mode != PopCommit && mode != PopCancel)
    {
        const GString question = session->GetCloseQuestion();
        commit = true;
        if (!question.IsEmpty())
        {
            const int answer = g_pictureHost.AskYesNoCancel(question);
            if (answer == PictureHost::AnswerNo)
                commit = false;
            else if (answer != PictureHost::AnswerYes)
                return false;
        }
    }

    std::unique_ptr<PictureAction> result(session->Finish(commit, m_undoSettings.undoOn));
    if (commit)
        m_modified = true;
    // Off the stack, the session is this function's until it goes at the end.
    const std::unique_ptr<ModalSession> popped = m_modalSessions.TakeBack();
    ModalSession* below = GetTopModalSession();
    if (result && !below)
    {
        result.reset();
    }
    else if (result)
    {
        // A result whose wrapping fails is still kept, unwrapped: the session's work stays
        // undoable (without the deformation bases, which stay as they are) and is reported.
        WrapOwnedDeformationBackup(*this, result);
        PictureActionVector& undoList = below->GetUndoList();
        bool kept = true;
        try
        {
            undoList.reserve(undoList.size() + 1);
        }
        catch (...)
        {
            kept = false;
        }
        if (kept)
        {
            PictureAction* action = result.get();
            undoList.push_back(std::move(result));
            below->GetRedoList().Clear();
            CountUndoHistory();
            NotifyChange(action);
        }
        else
        {
            result.reset();
            AddChangedRect(GetRect());
            NotifyPictureChanged(GetSize() != session->GetStartSize());
        }
    }
    else if (below)
    {
        AddChangedRect(GetRect());
        NotifyPictureChanged(GetSize() != session->GetStartSize());
    }

    g_pictureHost.SessionEnded(session);
    CountUndoHistory();
    return true;
}

bool Picture::PushDefaultModalSession()
{
    return PushModalSession(new (std::nothrow) DefaultModalSession(this));
}

ModalSession* Picture::GetTopModalSession() const
{
    return m_modalSessions.empty() ? nullptr : m_modalSessions.back();
}

ModalSession* Picture::FindModalSession(unsigned char type) const
{
    for (ModalSession* session : m_modalSessions)
        if (session->GetType() == type)
            return session;
    return nullptr;
}

void Picture::EndModalSessions()
{
    while (!m_modalSessions.empty())
    {
        ModalSession* session = m_modalSessions.back();
        // Cancelled while the picture still stands, so each puts back what it holds; nothing is
        // kept for undo, so no result action is asked for.
        std::unique_ptr<PictureAction>(session->Finish(false, false));
        const std::unique_ptr<ModalSession> popped = m_modalSessions.TakeBack();
        // The session service must not keep a session of a picture that is going away.
        g_pictureHost.SessionEnded(session);
    }
}

} // namespace BV
