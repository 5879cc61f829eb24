/*
 * Translates window system values for the controls: cursor numbers become system cursor handles,
 * and the key details of mouse and key messages become a TShiftState. Nothing is stored, but
 * modifiers that a message does not carry are read with GetKeyState, so the shift functions belong
 * in the handling of that message.
 */
#include "Controls.h"

HCURSOR CursorHandle(TCursor cursor)
{
    LPCSTR id = nullptr;
    switch (cursor)
    {
    case crArrow:
        id = IDC_ARROW;
        break;
    case crCross:
        id = IDC_CROSS;
        break;
    case crIBeam:
        id = IDC_IBEAM;
        break;
    case crSizeNESW:
        id = IDC_SIZENESW;
        break;
    case crSizeNS:
        id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        id = IDC_SIZENWSE;
        break;
    case crSizeWE:
        id = IDC_SIZEWE;
        break;
    case crUpArrow:
        id = IDC_UPARROW;
        break;
    case crHourGlass:
        id = IDC_WAIT;
        break;
    case crNo:
        id = IDC_NO;
        break;
    case crAppStart:
        id = IDC_APPSTARTING;
        break;
    case crHelp:
        id = IDC_HELP;
        break;
    case crHandPoint:
        id = IDC_HAND;
        break;
    case crSizeAll:
        id = IDC_SIZEALL;
        break;
    // No system cursors of their own: the nearest ones.
    case crDrag:
    case crMultiDrag:
        id = IDC_ARROW;
        break;
    case crNoDrop:
        id = IDC_NO;
        break;
    case crHSplit:
        id = IDC_SIZEWE;
        break;
    case crVSplit:
        id = IDC_SIZENS;
        break;
    case crSQLWait:
        id = IDC_WAIT;
        break;
    default:
        return nullptr;
    }
    // The null instance asks for a predefined cursor, which is shared and must not be destroyed.
    return LoadCursorA(nullptr, id);
}

namespace
{

void AddKeyboardModifiers(TShiftState& s)
{
    // The high bit is set while the key is down, which makes the signed result negative.
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
}

} // namespace

TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT)
        s << ssShift;
    if (keys & MK_CONTROL)
        s << ssCtrl;
    if (keys & MK_LBUTTON)
        s << ssLeft;
    if (keys & MK_RBUTTON)
        s << ssRight;
    if (keys & MK_MBUTTON)
        s << ssMiddle;
    // The MK_ flags have no bit for Alt, so its state comes from the keyboard.
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    TShiftState s;
    AddKeyboardModifiers(s);
    // Bit 29: the context code, set while Alt is down.
    if (keyData & (LPARAM(1) << 29))
        s << ssAlt;
    return s;
}
