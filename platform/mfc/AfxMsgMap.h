// The entries of message maps. Each ON_ macro names the handler the class declares (unqualified,
// as in ON_MESSAGE(WM_APP, OnApp)); its entry holds a function made for that very handler that
// unpacks the message into the handler's arguments, so a handler of the wrong signature does not
// compile.
#pragma once
#include "CCmdTarget.h"
#include "CMenu.h"
#include "CScrollBar.h"
#include "CWnd.h"

// Turns each row of a message map into a typed call. A macro writes the row: message number,
// notification code, first and last id, and a pointer to a function template instantiated for
// &ThisClass::handler. CCmdTarget::FindMessageEntry picks the row, and the row's function casts
// the target to the handler's class, unpacks wParam and lParam, and puts a result, where there is
// one, in lResult. Returning TRUE ends the lookup, while FALSE lets OnCmdMsg try the next matching
// row. The rows name ThisClass, so they belong between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
#define WM_REFLECT_BASE 0xBC00
// Stands for every WM_CTLCOLORxxx message in the tables; the handler gets the kind.
#define WM_CTLCOLOR 0x0019
// A menu or accelerator command has the notification code 0 in the tables (MFC's CN_COMMAND, not
// defined here: a VCL program that hosts an MFC library has a CN_COMMAND of its own).

// The kinds of WM_CTLCOLOR that handlers get: the message's distance from WM_CTLCOLORMSGBOX.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
// The thunks compute the kind by subtraction, so these values must follow the system's numbering:
// WM_CTLCOLORSTATIC 0x0138 minus WM_CTLCOLORMSGBOX 0x0132 gives 6.
#define CTLCOLOR_STATIC 6

namespace afxmsg
{

// Finds the class a member pointer belongs to. The general form has no body, so a row whose F is
// not a pointer to a member function fails to compile.
template <class M> struct Owner;
template <class C, class R, class... A> struct Owner<R (C::*)(A...)>
{
    using type = C;
};
// A const handler has a different pointer type, so it needs a form of its own.
template <class C, class R, class... A> struct Owner<R (C::*)(A...) const>
{
    using type = C;
};

// Casts to the class that declares the handler, which may be a base of the class with the map:
// &Derived::OnX has the type void (Base::*)() when Base declares OnX. That class must derive from
// CCmdTarget for the cast to compile. Nothing is checked at run time, so a table must run on
// objects of its own class or of one derived from it.
template <auto F> auto* Self(CCmdTarget* t)
{
    return static_cast<typename Owner<decltype(F)>::type*>(t);
}

inline CPoint PointOf(LPARAM l)
{
    // LOWORD and HIWORD are unsigned, so the casts to short restore the sign. On a monitor left of
    // the primary one, an x word of 0xFFF6 must give -10, not 65526.
    return CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
}

// The function made here returns TRUE whatever the handler answers, so a handler called through it
// cannot pass the message on to a later row.
#define AFX_MSG_THUNK(name, ...)                                                                             \
    template <auto F> BOOL name(CCmdTarget* t, AFX_MSGCALL& c)                                               \
    {                                                                                                        \
        auto* o = Self<F>(t);                                                                                \
        (void)o;                                                                                             \
        __VA_ARGS__;                                                                                         \
        return TRUE;                                                                                         \
    }

// A void handler leaves c.lResult as the caller set it. Several thunks below pass objects that
// come from FromHandle; these may be temporary ones that are freed at idle, so a handler must not
// keep the pointers. Signed words go through short: a wheel delta of 0xFF88 arrives as -120.
AFX_MSG_THUNK(Void, (o->*F)())
AFX_MSG_THUNK(Create, c.lResult = (o->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
AFX_MSG_THUNK(EraseBkgnd, c.lResult = (o->*F)(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))))
AFX_MSG_THUNK(Size, (o->*F)(static_cast<UINT>(c.wParam), static_cast<short>(LOWORD(c.lParam)),
                            static_cast<short>(HIWORD(c.lParam))))
AFX_MSG_THUNK(Move, (o->*F)(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam))))
AFX_MSG_THUNK(Bool, (o->*F)(static_cast<BOOL>(c.wParam)))
AFX_MSG_THUNK(ShowWindow, (o->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
AFX_MSG_THUNK(Mouse, (o->*F)(static_cast<UINT>(c.wParam), PointOf(c.lParam)))
AFX_MSG_THUNK(MouseWheel,
              c.lResult = (o->*F)(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), PointOf(c.lParam)))
AFX_MSG_THUNK(Key, (o->*F)(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
AFX_MSG_THUNK(Result, c.lResult = static_cast<LRESULT>((o->*F)()))
AFX_MSG_THUNK(Timer, (o->*F)(static_cast<UINT_PTR>(c.wParam)))
AFX_MSG_THUNK(Focus, (o->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))
AFX_MSG_THUNK(SetCursor, c.lResult = (o->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)),
                                             LOWORD(c.lParam), HIWORD(c.lParam)))
AFX_MSG_THUNK(NcCalcSize,
              (o->*F)(static_cast<BOOL>(c.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam)))
AFX_MSG_THUNK(NcHitTest, c.lResult = static_cast<LRESULT>((o->*F)(PointOf(c.lParam))))
AFX_MSG_THUNK(CaptureChanged, (o->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))
AFX_MSG_THUNK(CtlColor,
              c.lResult = reinterpret_cast<LRESULT>(
                  (o->*F)(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)),
                          CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), c.message - WM_CTLCOLORMSGBOX)))
AFX_MSG_THUNK(DrawItem, (o->*F)(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))
AFX_MSG_THUNK(MeasureItem,
              (o->*F)(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))
AFX_MSG_THUNK(Scroll,
              (o->*F)(LOWORD(c.wParam), HIWORD(c.wParam),
                      reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))))
AFX_MSG_THUNK(ContextMenu, (o->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), PointOf(c.lParam)))
AFX_MSG_THUNK(WindowPos, (o->*F)(reinterpret_cast<WINDOWPOS*>(c.lParam)))
AFX_MSG_THUNK(MinMaxInfo, (o->*F)(reinterpret_cast<MINMAXINFO*>(c.lParam)))
AFX_MSG_THUNK(Activate,
              (o->*F)(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), HIWORD(c.wParam)))
AFX_MSG_THUNK(SysCommand, (o->*F)(static_cast<UINT>(c.wParam), c.lParam))
AFX_MSG_THUNK(InitMenuPopup, (o->*F)(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam),
                                     HIWORD(c.lParam)))
AFX_MSG_THUNK(Message, c.lResult = (o->*F)(c.wParam, c.lParam))
AFX_MSG_THUNK(CommandRange, (o->*F)(c.nID))
AFX_MSG_THUNK(Notify, (o->*F)(reinterpret_cast<NMHDR*>(c.lParam), &c.lResult))
AFX_MSG_THUNK(NotifyRange, (o->*F)(c.nID, reinterpret_cast<NMHDR*>(c.lParam), &c.lResult))
AFX_MSG_THUNK(DrawItemReflect, (o->*F)(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))
AFX_MSG_THUNK(MeasureItemReflect, (o->*F)(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))
AFX_MSG_THUNK(ScrollReflect, (o->*F)(LOWORD(c.wParam), HIWORD(c.wParam)))

template <auto F> BOOL CommandEx(CCmdTarget* t, AFX_MSGCALL& c)
{
    // The handler's own BOOL is the answer: FALSE makes OnCmdMsg look for the next matching row,
    // in this class's table or a base's.
    return (Self<F>(t)->*F)(c.nID);
}
template <auto F> BOOL NotifyEx(CCmdTarget* t, AFX_MSGCALL& c)
{
    // Whatever a declining handler wrote to c.lResult stays there for the next one, as nothing
    // resets it between rows.
    return (Self<F>(t)->*F)(c.nID, reinterpret_cast<NMHDR*>(c.lParam), &c.lResult);
}
template <auto F> BOOL NotifyReflectEx(CCmdTarget* t, AFX_MSGCALL& c)
{
    // No id is passed, because the handler belongs to the very control that sent the notification.
    return (Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(c.lParam), &c.lResult);
}
template <auto F> BOOL ControlReflectEx(CCmdTarget* t, AFX_MSGCALL& c)
{
    (void)c;
    return (Self<F>(t)->*F)();
}
// A reflected colour request that answers no brush leaves the colour to the parent.
template <auto F> BOOL CtlColorReflect(CCmdTarget* t, AFX_MSGCALL& c)
{
    // c.message must still be the system's own WM_CTLCOLORxxx number, although the row is keyed by
    // WM_REFLECT_BASE + WM_CTLCOLOR. For example, 0x0133 gives CTLCOLOR_EDIT.
    HBRUSH b =
        (Self<F>(t)->*F)(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), c.message - WM_CTLCOLORMSGBOX);
    // The CtlColor thunk, by contrast, answers TRUE even for a null brush. On this path c.lResult
    // is not written.
    if (!b)
        return FALSE;
    c.lResult = reinterpret_cast<LRESULT>(b);
    return TRUE;
}

#undef AFX_MSG_THUNK

} // namespace afxmsg

// Code and both ids are 0, and the match compares them too, so a plain window message must be
// looked up with code 0 and id 0. The comma at the end lets rows follow each other without
// separators.
#define AFX_MSG_ENTRY(msg, thunk, fn) {(UINT)(msg), 0, 0, 0, nullptr, &afxmsg::thunk<&ThisClass::fn>},

// The handler's answer matters: Win32 destroys the new window when WM_CREATE is answered with -1.
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, Create, OnCreate)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, Void, OnDestroy)
// The last message a window gets. Its child windows are already gone here, whereas during
// WM_DESTROY they still exist.
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, Void, OnNcDestroy)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, Void, OnClose)
// The handler must validate the update region, normally through BeginPaint, or Windows keeps
// sending WM_PAINT.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, Void, OnPaint)
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, Void, OnNcPaint)
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, Size, OnSize)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, Move, OnMove)
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, Bool, OnEnable)
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, ShowWindow, OnShowWindow)
#define ON_WM_LBUTTONDOWN() AFX_MSG_ENTRY(WM_LBUTTONDOWN, Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MSG_ENTRY(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MSG_ENTRY(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MSG_ENTRY(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MSG_ENTRY(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() AFX_MSG_ENTRY(WM_MBUTTONDOWN, Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MSG_ENTRY(WM_MBUTTONUP, Mouse, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MSG_ENTRY(WM_MOUSEMOVE, Mouse, OnMouseMove)
// Hover and leave messages arrive after a TrackMouseEvent request, and each request has to be
// renewed once it has been answered.
#define ON_WM_MOUSEHOVER() AFX_MSG_ENTRY(WM_MOUSEHOVER, Mouse, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, Void, OnMouseLeave)
// The point is in screen coordinates, unlike that of the button and move messages above.
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, MouseWheel, OnMouseWheel)
// Shares the Mouse thunk, but the first argument is a hit-test code such as HTCAPTION rather than
// key flags, and the point is in screen coordinates.
#define ON_WM_NCLBUTTONDOWN() AFX_MSG_ENTRY(WM_NCLBUTTONDOWN, Mouse, OnNcLButtonDown)
#define ON_WM_NCMOUSEMOVE() AFX_MSG_ENTRY(WM_NCMOUSEMOVE, Mouse, OnNcMouseMove)
// The handler gets the virtual key, the repeat count and the flags word: an lParam of 0x001E0001
// gives count 1 and flags 0x001E.
#define ON_WM_KEYDOWN() AFX_MSG_ENTRY(WM_KEYDOWN, Key, OnKeyDown)
#define ON_WM_KEYUP() AFX_MSG_ENTRY(WM_KEYUP, Key, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_MSG_ENTRY(WM_SYSKEYDOWN, Key, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_MSG_ENTRY(WM_SYSKEYUP, Key, OnSysKeyUp)
// The first argument is a character code here, not a virtual key.
#define ON_WM_CHAR() AFX_MSG_ENTRY(WM_CHAR, Key, OnChar)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, Result, OnGetDlgCode)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, Timer, OnTimer)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, Focus, OnSetFocus)
// The window passed is the one gaining the focus; for WM_SETFOCUS it is the one losing it. The
// handle may be null in both.
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, Focus, OnKillFocus)
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, SetCursor, OnSetCursor)
// When the BOOL is FALSE, lParam really points to a single RECT, so the handler may then use only
// rgrc[0] of the structure.
#define ON_WM_NCCALCSIZE() AFX_MSG_ENTRY(WM_NCCALCSIZE, NcCalcSize, OnNcCalcSize)
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, NcHitTest, OnNcHitTest)
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, CaptureChanged, OnCaptureChanged)
// One row serves all the kinds, so the caller must look up WM_CTLCOLOR while leaving the real
// message number in AFX_MSGCALL for the thunk to subtract from.
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(WM_CTLCOLOR, CtlColor, OnCtlColor)
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, DrawItem, OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, MeasureItem, OnMeasureItem)
// lParam holds a handle only when a scroll bar control sent the message; for the window's own
// scroll bars it is null.
#define ON_WM_HSCROLL() AFX_MSG_ENTRY(WM_HSCROLL, Scroll, OnHScroll)
#define ON_WM_VSCROLL() AFX_MSG_ENTRY(WM_VSCROLL, Scroll, OnVScroll)
// From the keyboard, lParam is -1, which the signed words turn into the point (-1, -1); a handler
// must choose a place for the menu itself.
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, ContextMenu, OnContextMenu)
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, WindowPos, OnWindowPosChanged)
#define ON_WM_WINDOWPOSCHANGING() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, WindowPos, OnWindowPosChanging)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, MinMaxInfo, OnGetMinMaxInfo)
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, Activate, OnActivate)
// Windows uses the low four bits of the command itself, so a handler must mask nID with 0xFFF0
// before comparing it with an SC_ value.
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, SysCommand, OnSysCommand)
#define ON_WM_INITMENUPOPUP() AFX_MSG_ENTRY(WM_INITMENUPOPUP, InitMenuPopup, OnInitMenuPopup)
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, Void, OnCancelMode)

#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, Message, memberFxn)
// Holds the variable's address because the number is known only at run time, so the variable must
// live as long as the static table. With pnRegistered set, Matches ignores the other fields,
// 0xC000 included, and a variable that is still 0 matches nothing.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {0xC000, 0, 0, 0, &(nMessageVariable), &afxmsg::Message<&ThisClass::memberFxn>},

#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr, &afxmsg::Void<&ThisClass::memberFxn>},
// Both ends of the range are included. The handler is given the id so that it can tell the
// commands apart.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), nullptr, &afxmsg::CommandRange<&ThisClass::memberFxn>},
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr, &afxmsg::CommandEx<&ThisClass::memberFxn>},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, &afxmsg::Void<&ThisClass::memberFxn>},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    {WM_COMMAND, (UINT)(wNotifyCode),                                                                        \
     (UINT)(id), (UINT)(idLast),                                                                             \
     nullptr,    &afxmsg::CommandRange<&ThisClass::memberFxn>},
// BN_CLICKED is 0, the code menu and accelerator commands have, so this row equals ON_COMMAND for
// the same id, and a menu item with that id reaches the handler too.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// EN_UPDATE comes before the changed text is drawn, EN_CHANGE after.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
// A list box sends this only when it has the LBS_NOTIFY style.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// A static control needs the SS_NOTIFY style to send this.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// Common control codes are negative numbers, so the cast matters: NM_CLICK, -2, is stored as
// 0xFFFFFFFE and must be looked up in the same unsigned form. The handler answers through the
// LRESULT pointer.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, &afxmsg::Notify<&ThisClass::memberFxn>},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    {WM_NOTIFY,  (UINT)(wNotifyCode),                                                                        \
     (UINT)(id), (UINT)(idLast),                                                                             \
     nullptr,    &afxmsg::NotifyRange<&ThisClass::memberFxn>},
// The handler takes the id first even though the row covers just one, because it shares NotifyEx
// with the range form.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                             \
    {WM_NOTIFY,  (UINT)(wNotifyCode),                                                                        \
     (UINT)(id), (UINT)(id),                                                                                 \
     nullptr,    &afxmsg::NotifyEx<&ThisClass::memberFxn>},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    {WM_NOTIFY,  (UINT)(wNotifyCode),                                                                        \
     (UINT)(id), (UINT)(idLast),                                                                             \
     nullptr,    &afxmsg::NotifyEx<&ThisClass::memberFxn>},

// Reflected to the control that sent them, before its parent sees them.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, &afxmsg::Notify<&ThisClass::memberFxn>},
// A handler that returns FALSE declines the notification, which ON_NOTIFY_REFLECT does not allow.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                         \
    {WM_REFLECT_BASE + WM_NOTIFY,                                                                            \
     (UINT)(wNotifyCode),                                                                                    \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     &afxmsg::NotifyReflectEx<&ThisClass::memberFxn>},
// The offset keeps a control's own reflected messages apart from those its children send it:
// WM_COMMAND 0x0111 becomes 0xBD11. Both ids are 0, so the lookup must pass id 0, not the
// control's id.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, &afxmsg::Void<&ThisClass::memberFxn>},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                        \
    {WM_REFLECT_BASE + WM_COMMAND,                                                                           \
     (UINT)(wNotifyCode),                                                                                    \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     &afxmsg::ControlReflectEx<&ThisClass::memberFxn>},
// The handler is named CtlColor, without the On prefix, and gets just the DC and the kind, since
// the window concerned is the object itself.
#define ON_WM_CTLCOLOR_REFLECT() AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, CtlColorReflect, CtlColor)
#define ON_WM_DRAWITEM_REFLECT() AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, DrawItemReflect, DrawItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                                          \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, MeasureItemReflect, MeasureItem)
#define ON_WM_HSCROLL_REFLECT() AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, ScrollReflect, HScroll)
#define ON_WM_VSCROLL_REFLECT() AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, ScrollReflect, VScroll)
