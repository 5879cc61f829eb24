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
    SessionVector owned;
    owned.swap(m_owned);
    m_sessions.clear();
    m_defaultSession = nullptr;
    // The owned list is in stack order, bottom first.
    for (Session* session : owned)
        delete session;
}

bool SessionSrv::Owns(const Session* session) const
{
    return std::find(m_owned.begin(), m_owned.end(), session) != m_owned.end();
}

void SessionSrv::Disown(const Session* session)
{
    auto it = std::find(m_owned.begin(), m_owned.end(), session);
    if (it != m_owned.end())
        m_owned.erase(it);
}

Session* SessionSrv::FindDefaultSession() const
{
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it)
        if ((*it)->GetType() == Session::TypeDefault && Owns(*it))
            return *it;
    return nullptr;
}

bool SessionSrv::StartSession(Session* session)
{
    if (!session || !session->Start())
        return false;
    m_sessions.push_back(session);
    m_owned.push_back(session);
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
    session->End();
    if (it != m_sessions.end())
    {
        m_sessions.erase(it);
        Disown(session);
        if (m_defaultSession == session)
            m_defaultSession = FindDefaultSession();
        RefreshMainForm();
    }
    delete session;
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
    Disown(session);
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
