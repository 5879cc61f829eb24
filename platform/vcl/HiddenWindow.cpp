/*
 * Turns the messages of an invisible window into calls of a handler. The constructor registers the
 * window class, creates the window and ties it to the object through the window's user data, which
 * WindowProc reads back for each message.
 */
#include "HiddenWindow.h"

#include "EOutOfResources.h"

#include <mutex>

namespace
{

constexpr const char* kClassName = "BrovistaHiddenWindow";

void RegisterOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSA wc = {};
                       wc.lpfnWndProc = DefWindowProcA;
                       wc.hInstance = GetModuleHandleA(nullptr);
                       wc.lpszClassName = kClassName;
                       RegisterClassA(&wc);
                   });
}

} // namespace

HiddenWindow::HiddenWindow(Handler handler) : m_handler(std::move(handler))
{
    RegisterOnce();
    m_handle = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    // A throw here means the destructor does not run.
    if (!m_handle)
        throw EOutOfResources("Error creating window");
    // The pointer is stored before the procedure is swapped in, so WindowProc can find the object.
    // Messages sent during creation go to DefWindowProcA.
    SetWindowLongPtrA(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HiddenWindow::WindowProc));
}

HiddenWindow::~HiddenWindow()
{
    if (!m_handle)
        return;
    // With the pointer cleared, messages sent by DestroyWindow get default handling instead of
    // reaching a handler being destroyed.
    SetWindowLongPtrA(m_handle, GWLP_USERDATA, 0);
    DestroyWindow(m_handle);
}

LRESULT CALLBACK HiddenWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->m_handler && self->m_handler(message, wParam, lParam, result))
        return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
