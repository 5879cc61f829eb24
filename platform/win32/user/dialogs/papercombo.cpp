/*
 * Fills a paper drop-down and reads the choice back; each item carries its paper code as item
 * data, so reading back depends on neither the text nor the position of an item.
 */
#include "papercombo.h"

#include <optional>

namespace win32
{

void FillPaperCombo(HWND combo, const PageSettings& settings)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    // The index kept for the match holds in an unsorted combo, where later adds go to the end.
    for (const PaperSize& paper : PaperSizes())
    {
        const LRESULT i = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper.name));
        SendMessageA(combo, CB_SETITEMDATA, WPARAM(i), paper.code);
        if (paper.code == settings.paper)
            selected = int(i);
    }
    if (selected < 0)
    {
        selected = int(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Custom")));
        SendMessageA(combo, CB_SETITEMDATA, WPARAM(selected), DMPAPER_USER);
    }
    SendMessageA(combo, CB_SETCURSEL, WPARAM(selected), 0);
}

void TakeSelectedPaper(HWND combo, PageSettings& settings)
{
    const LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // Item data is pointer-wide; paper codes are shorts.
    const short code = short(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0));
    if (const std::optional<PaperSize> paper = PaperOf(code))
    {
        settings.paper = paper->code;
        settings.width = paper->width;
        settings.height = paper->height;
    }
}

} // namespace win32
