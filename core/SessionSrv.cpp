#include "SessionSrv.h"

#include "Session.h"

#include <algorithm>

namespace BV
{

SessionSrv::~SessionSrv()
{
    for (Session* session : m_sessions)
        delete session;
}

void SessionSrv::AddSession(Session* session)
{
    if (session)
        m_sessions.push_back(session);
}

void SessionSrv::RemoveSession(Session* session)
{
    auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
    if (it != m_sessions.end())
        m_sessions.erase(it);
}

Session* SessionSrv::FindSession(unsigned char type) const
{
    for (Session* session : m_sessions)
        if (session && session->GetType() == type)
            return session;
    return nullptr;
}

} // namespace BV
