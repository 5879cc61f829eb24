/*
 * Keeps the stack of active sessions and answers from it which commands and controls are
 * available. Two lists work together: m_sessions holds the whole stack, m_owned just the sessions
 * that StartSession took over, and changes to the stack must keep the second a subset of the
 * first. Starting, ending, adding or removing a session finishes with RefreshMainForm, so the main
 * window reads the new answers.
 */
#include "SessionSrv.h"

#include "Core.h"
#include "CoreHost.h"

#include <algorithm>

namespace BV
{

SessionSrv::SessionSrv() = default;

SessionSrv::~SessionSrv()
{
    // Nobody may reach a service that is going away (a picture that closes later removes its
    // sessions through the Core's pointer).
    if (Core::GetSessionSrv() == this)
        Core::SetSessionSrv(nullptr);
    // The members are emptied before any session is deleted, so a destructor that looks at the
    // service finds no half-deleted stack. The sessions are deleted without a call to End.
    std::vector<std::unique_ptr<Session>> owned;
    owned.swap(m_owned);
    m_sessions.clear();
    m_defaultSession = nullptr;
    // The owned list is in stack order: bottom first.
    for (std::unique_ptr<Session>& session : owned)
        session.reset();
}

bool SessionSrv::Owns(const Session* session) const
{
    return std::any_of(m_owned.begin(), m_owned.end(),
                       [session](const std::unique_ptr<Session>& owned) { return owned.get() == session; });
}

std::unique_ptr<Session> SessionSrv::Disown(const Session* session)
{
    auto it =
        std::find_if(m_owned.begin(), m_owned.end(),
                     [session](const std::unique_ptr<Session>& owned) { return owned.get() == session; });
    if (it == m_owned.end())
        return nullptr;
    std::unique_ptr<Session> released = std::move(*it);
    m_owned.erase(it);
    return released;
}

// Searches from the top and skips sessions owned elsewhere, so a type 0 session that came through
// AddSession does not become the default.
Session* SessionSrv::FindDefaultSession() const
{
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it)
        if ((*it)->GetType() == Session::TypeDefault && Owns(*it))
            return *it;
    return nullptr;
}

bool SessionSrv::StartSession(Session* session)
{
    // Start runs before the session is on the stack; a refusal therefore leaves nothing to undo.
    if (!session || !session->Start())
        return false;
    m_sessions.push_back(session);
    m_owned.emplace_back(session);
    if (session->GetType() == Session::TypeDefault)
        m_defaultSession = session;
    RefreshMainForm();
    return true;
}

bool SessionSrv::EndSession(Session* session)
{
    if (!session)
        return false;
    auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
    // Deleting a picture's session here would leave the picture with a dangling pointer.
    if (it != m_sessions.end() && !Owns(session))
        return false;
    // The stack position was looked up above and is used below, so End must not add or remove
    // sessions.
    session->End();
    std::unique_ptr<Session> gone;
    if (it != m_sessions.end())
    {
        m_sessions.erase(it);
        // Held until the function returns: the session is deleted only after the main window has
        // read the states without it.
        gone = Disown(session);
        if (m_defaultSession == session)
            m_defaultSession = FindDefaultSession();
        RefreshMainForm();
    }
    else
    {
        // A session off the stack is the caller's, handed over here.
        gone.reset(session);
    }
    return true;
}

void SessionSrv::AddSession(Session* session)
{
    if (!session || std::find(m_sessions.begin(), m_sessions.end(), session) != m_sessions.end())
        return;
    m_sessions.push_back(session);
    RefreshMainForm();
}

void SessionSrv::RemoveSession(Session* session)
{
    auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
    if (it == m_sessions.end())
        return;
    m_sessions.erase(it);
    // A session the service started goes back to the caller.
    Disown(session).release();
    if (m_defaultSession == session)
        m_defaultSession = FindDefaultSession();
    RefreshMainForm();
}

Session* SessionSrv::FindSession(unsigned char type) const
{
    for (Session* session : m_sessions)
        if (session->GetType() == type)
            return session;
    return nullptr;
}

bool SessionSrv::IsCommandEnabled(CommandID command) const
{
    if (m_sessions.empty())
        return true;
    // Example: the bottom session disables a command, so the result starts false; a second session
    // that enables it makes it true, and a third that disables it returns false at once. Without
    // the third it stays true.
    bool result = !m_sessions.front()->DisablesCommand(command);
    for (size_t i = 1; i < m_sessions.size(); ++i)
    {
        if (m_sessions[i]->DisablesCommand(command))
            return false;
        result = result || m_sessions[i]->EnablesCommand(command);
    }
    return result;
}

bool SessionSrv::IsControlVisible(ControlID control) const
{
    if (m_sessions.empty())
        return true;
    // Same folding as in IsCommandEnabled, with hiding as the veto.
    bool result = !m_sessions.front()->HidesControl(control);
    for (size_t i = 1; i < m_sessions.size(); ++i)
    {
        if (m_sessions[i]->HidesControl(control))
            return false;
        result = result || m_sessions[i]->ShowsControl(control);
    }
    return result;
}

void SessionSrv::RefreshMainForm()
{
    g_coreHost.RefreshSessionState();
}

} // namespace BV
