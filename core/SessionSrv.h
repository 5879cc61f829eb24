// The stack of active sessions, bottom first: the program-wide modes and every started modal
// session of a picture. It decides which commands and controls of the main window are
// available by combining the answers of all sessions on it.
//
// The service owns the sessions it started itself (StartSession) until they end or it goes.
// Modal sessions belong to their picture: the picture adds them after they started and removes
// them before it deletes them; the service never deletes one of those.
#pragma once
#include "Session.h"
#include "SessionVector.h"

#include <memory>
#include <vector>

namespace BV
{

class SessionSrv
{
  public:
    // Empty stack, no default session.
    SessionSrv();
    SessionSrv(const SessionSrv&) = delete;
    SessionSrv& operator=(const SessionSrv&) = delete;
    // Deletes the sessions it started, bottom to top; sessions owned elsewhere are only
    // forgotten.
    virtual ~SessionSrv();

    // Starts the session and, when it agrees, puts it on top and takes it over (a type 0
    // session becomes the default session). False for none or a refused start: the caller
    // still owns the session.
    bool StartSession(Session* session);
    // Ends the session, takes it off the stack and deletes it; false for none, and for a session
    // on the stack that belongs to someone else (a picture's modal session), which stays.
    bool EndSession(Session* session);
    // Pushes an already started session that someone else owns on top. A session already on
    // the stack is not added twice.
    void AddSession(Session* session);
    // Takes the first entry that is this session off the stack, without ending or deleting it;
    // a session the service had started goes back to the caller. Nothing for a session not on
    // the stack.
    void RemoveSession(Session* session);
    // The first session from the bottom of that type; null when there is none.
    Session* FindSession(unsigned char type) const;
    bool HasSession(unsigned char type) const { return FindSession(type) != nullptr; }

    // The session of type 0 started last that is still on the stack; null when there is none.
    Session* GetDefaultSession() const { return m_defaultSession; }
    const SessionVector& GetSessions() const { return m_sessions; }
    int GetSessionCount() const { return static_cast<int>(m_sessions.size()); }

    // The bottom session decides, every session above can only take the command away or give
    // back what the bottom took; any session that blocks wins. True for an empty stack.
    bool IsCommandEnabled(CommandID command) const;
    // The same rule for the tool bars and windows.
    bool IsControlVisible(ControlID control) const;
    // Has the main window, when there is one, read the enabled and visible states again.
    void RefreshMainForm();

  private:
    bool Owns(const Session* session) const;
    // The session the service started goes back to the caller; none for a session it does not own.
    std::unique_ptr<Session> Disown(const Session* session);
    // The topmost session of type 0 that the service started, or null.
    Session* FindDefaultSession() const;

    SessionVector m_sessions;
    // The sessions it started itself, in stack order; a subset of the stack.
    std::vector<std::unique_ptr<Session>> m_owned;
    Session* m_defaultSession = nullptr;
};

} // namespace BV
