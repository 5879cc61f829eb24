// The stack of active sessions, bottom first: the program-wide modes and every started modal
// session of a picture. It owns the sessions it holds; a picture takes its modal sessions off the
// stack (RemoveSession) before it deletes them.
#pragma once
#include "GVector.h"

namespace BV
{

class Session;

class SessionSrv
{
  public:
    SessionSrv() = default;
    SessionSrv(const SessionSrv&) = delete;
    SessionSrv& operator=(const SessionSrv&) = delete;
    // Deletes every session still on the stack, bottom to top.
    virtual ~SessionSrv();

    // Pushes an already started session on top.
    void AddSession(Session* session);
    // Takes the first entry that is this session off the stack, without ending or deleting it.
    void RemoveSession(Session* session);
    // The first session from the bottom of that type; null when there is none.
    Session* FindSession(unsigned char type) const;
    bool HasSession(unsigned char type) const { return FindSession(type) != nullptr; }
    int GetSessionCount() const { return static_cast<int>(m_sessions.size()); }

  private:
    GVector<Session*> m_sessions;
};

} // namespace BV
