#include "StdCtrls.h"

void AssignControlId(HWND window)
{
    static LONG_PTR next = 0x4000;
    if (window && GetWindowLongPtrA(window, GWLP_ID) == 0)
        SetWindowLongPtrA(window, GWLP_ID, next++);
}
