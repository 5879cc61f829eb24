#include "msgbox.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace
{

struct HandlerState
{
    std::mutex lock;
    std::shared_ptr<win32::MessageBoxHandler> handler;
};

HandlerState& State()
{
    static HandlerState* state = new HandlerState;
    return *state;
}

int DefaultHandler(HWND, const char* text, const char* caption, UINT type)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return win32::DefaultMessageBoxButton(type);
}

} // namespace

namespace win32
{

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    HandlerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    MessageBoxHandler previous = s.handler ? *s.handler : MessageBoxHandler();
    s.handler = handler ? std::make_shared<MessageBoxHandler>(std::move(handler)) : nullptr;
    return previous;
}

int DefaultMessageBoxButton(UINT type)
{
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},                 // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},         // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},                // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},      // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, // MB_CANCELTRYCONTINUE
    };
    UINT set = type & MB_TYPEMASK;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (set > 6)
        set = 0;
    if (def > 2)
        def = 0;
    return buttons[set][def];
}

} // namespace win32

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    std::shared_ptr<win32::MessageBoxHandler> handler;
    {
        HandlerState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        handler = s.handler;
    }
    // Called outside the lock: a handler may show a box itself.
    if (handler)
        return (*handler)(hWnd, text, caption, uType);
    return DefaultHandler(hWnd, text, caption, uType);
}
