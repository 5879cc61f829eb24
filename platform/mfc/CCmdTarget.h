// The base of every class with a message map.
//
// Message maps are tables built by the macros: BEGIN_MESSAGE_MAP(theClass, baseClass) ...
// END_MESSAGE_MAP() define the class's table of entries, each a message (or command or
// notification code with a range of ids) and a small function that unpacks the message and calls
// the handler by its member pointer. A table links to its base class's table; lookups start at the
// object's own class, so a derived class's entry overrides its base's, and a message no table
// handles goes to the window's default processing.
#pragma once
#include "CObject.h"

class CCmdTarget;

// The message as a table entry's function sees it; the handler's result goes to lResult.
struct AFX_MSGCALL
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    UINT nCode;
    LRESULT lResult;
};

// Calls the handler; FALSE when the handler declined (the _EX entries), so lookup goes on.
typedef BOOL (*AFX_PMSGCALL)(CCmdTarget* pTarget, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    // For ON_REGISTERED_MESSAGE: the variable that holds the registered message's number.
    const UINT* pnRegistered;
    AFX_PMSGCALL pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                                \
  protected:                                                                                                 \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                                                   \
    {                                                                                                        \
        typedef theClass ThisClass;                                                                          \
        typedef baseClass TheBaseClass;                                                                      \
        (void)static_cast<ThisClass*>(nullptr);                                                              \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr, nullptr                                                                         \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
  public:
    CCmdTarget() = default;

    // The first entry of the tables (own class first) that matches; null when none does.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID,
                                             const AFX_MSGMAP_ENTRY* pAfter = nullptr) const;
    // Runs the entries for a command or notification code and id; TRUE when one handled it.
    virtual BOOL OnCmdMsg(UINT nMessage, UINT nCode, UINT nID, AFX_MSGCALL& call);

    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
