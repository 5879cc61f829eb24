// A dialog template in memory holding one of every standard control, for the dialog tests, the
// screenshot and the benchmark.
#pragma once
#include "windows.h"

#include <cstring>
#include <string>
#include <vector>

namespace alldlg
{

// Builds a dialog template as raw bytes, so that tests can create a dialog with the standard
// controls without a resource file. The constructor writes the header and then one item per
// control into a byte buffer, and each item raises the count kept in the header. Get hands out an
// aligned copy of that buffer. The ids tie the items to the tab order and to the function that
// fills the lists, which needs a dialog already created from the template.
enum : WORD
{
    kName = 100,
    kSingleEdit = 101,
    kMultiEdit = 102,
    kOptions = 110,
    kSharpen = 111,
    kSmall = 112,
    kMedium = 113,
    kLarge = 114,
    kLine = 115,
    kList = 120,
    kCombo = 121,
    kDropList = 122,
    kScroll = 123,
    kApply = 130,
};

// The ids in tab order, as Tab visits them from the first control.
inline std::vector<int> TabOrder()
{
    // Medium and Large are missing because they carry no WS_TABSTOP: Tab enters the radio group at
    // Small. The order follows the Item calls in the constructor, so a new tab stop belongs at the
    // same place in both.
    return {kSingleEdit, kMultiEdit, kSharpen, kSmall, kList,   kCombo,
            kDropList,   kScroll,    kApply,   IDOK,   IDCANCEL};
}

// A DLGTEMPLATE laid out as a resource compiler does, DWORD aligned.
class AllControlsTemplate
{
  public:
    explicit AllControlsTemplate(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
    {
        // DS_SETFONT is added whatever the caller passes, because the point size and face name
        // written below are part of the header only with that flag.
        Dword(style | DS_SETFONT);
        Dword(0);
        // The count lies after two DWORDs, at offset 8. It starts at zero and Item raises it.
        m_countAt = m_bytes.size();
        Word(0);
        Word(0), Word(0), Word(250), Word(170);
        Word(0); // no menu
        Word(0); // the dialog class
        String("All controls");
        Word(8);
        String("MS Shell Dlg");

        // The label comes directly before the edit, so its mnemonic leads to the edit: a static
        // control takes no focus.
        Item("Static", "&Name:", kName, SS_LEFT, 7, 9, 30, 8);
        Item("Edit", "Holiday", kSingleEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 40, 7, 90, 12);
        Item("Edit", "First line\r\nSecond line", kMultiEdit,
             WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 7, 24, 123, 40);
        Item("Button", "Options", kOptions, BS_GROUPBOX, 137, 4, 106, 72);
        Item("Button", "&Sharpen", kSharpen, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 145, 16, 90, 10);
        // WS_GROUP starts the radio group here, and the WS_GROUP on kLine ends it after Large.
        Item("Button", "S&mall", kSmall, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 145, 30, 90, 10);
        Item("Button", "M&edium", kMedium, BS_AUTORADIOBUTTON, 145, 43, 90, 10);
        Item("Button", "&Large", kLarge, BS_AUTORADIOBUTTON, 145, 56, 90, 10);
        Item("Static", "", kLine, WS_GROUP | SS_ETCHEDHORZ, 7, 82, 236, 1);
        Item("ListBox", "", kList, WS_TABSTOP | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 7, 90, 80,
             50);
        Item("ComboBox", "", kCombo, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 95, 90, 70, 60);
        Item("ComboBox", "", kDropList, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 173, 90, 70, 60);
        Item("ScrollBar", "", kScroll, WS_TABSTOP | SBS_HORZ, 95, 110, 148, 10);
        Item("Button", "&Apply", kApply, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 83, 149, 50, 14);
        Item("Button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 138, 149, 50, 14);
        Item("Button", "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 193, 149, 50, 14);
    }

    LPCDLGTEMPLATEA Get()
    {
        // Rounds up to whole DWORDs: 62 bytes give 65 / 4 = 16. The pointer lasts until the next
        // Get or the end of this object.
        m_aligned.assign((m_bytes.size() + 3) / 4, 0);
        std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
        return reinterpret_cast<LPCDLGTEMPLATEA>(m_aligned.data());
    }

  private:
    void Item(const char* cls, const char* text, WORD id, DWORD style, short x, short y, short cx, short cy)
    {
        // Items must start on a DWORD boundary, and the strings before them vary in length. With
        // the default texts the second item ends at byte 170, so the third starts at 172.
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(static_cast<WORD>(x)), Word(static_cast<WORD>(y)), Word(static_cast<WORD>(cx)),
            Word(static_cast<WORD>(cy));
        Word(id);
        String(cls);
        String(text);
        Word(0); // no creation data
        WORD count;
        std::memcpy(&count, m_bytes.data() + m_countAt, 2);
        ++count;
        std::memcpy(m_bytes.data() + m_countAt, &count, 2);
    }
    void Word(WORD w)
    {
        m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
        m_bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d)
    {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void String(const std::string& s) // ASCII
    {
        // The cast to BYTE keeps a negative char from being sign-extended. An empty string becomes
        // a single zero word.
        for (char c : s)
            Word(static_cast<BYTE>(c));
        Word(0);
    }

    size_t m_countAt = 0;
    std::vector<BYTE> m_bytes;
    std::vector<DWORD> m_aligned;
};

// Fills the lists of the dialog so that they show something.
inline void FillAllControls(HWND hDlg)
{
    for (const char* s : {"Landscape", "Portrait", "Macro", "Night", "Panorama"})
    {
        SendDlgItemMessageA(hDlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessageA(hDlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessageA(hDlg, kDropList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // Selections count from zero: Portrait, Landscape and Macro, as no list has a sorting style.
    SendDlgItemMessageA(hDlg, kList, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageA(hDlg, kCombo, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(hDlg, kDropList, CB_SETCURSEL, 2, 0);
    // Range 0 to 100, page 20, position 30.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
    SendDlgItemMessageA(hDlg, kScroll, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    CheckDlgButton(hDlg, kSharpen, BST_CHECKED);
}

} // namespace alldlg
