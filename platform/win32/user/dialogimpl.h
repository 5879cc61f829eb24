// What the dialog files (dialog, dlgtemplate, dlgitem) share: the template records and their
// reader, and the walk over a dialog's controls. Not for the program's code.
#pragma once
#include "dialog.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif

namespace win32::dlg
{
// Reads a template, never past `size` bytes.
class Reader
{
  public:
    Reader(const BYTE* base, size_t size) : m_base(base), m_size(size) {}
    bool Ok() const { return m_ok; }
    WORD Word()
    {
        WORD v = 0;
        Copy(&v, sizeof v);
        return v;
    }
    DWORD Dword()
    {
        DWORD v = 0;
        Copy(&v, sizeof v);
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte()
    {
        BYTE v = 0;
        Copy(&v, 1);
        return v;
    }
    void AlignDword()
    {
        m_pos = (m_pos + 3) & ~size_t(3);
        if (m_pos > m_size)
            m_ok = false;
    }
    void Skip(size_t n)
    {
        if (n > m_size - std::min(m_pos, m_size))
            m_ok = false;
        else
            m_pos += n;
    }
    const BYTE* Here() const { return m_base + m_pos; }
    // A zero-terminated UTF-16 string as UTF-8.
    std::string String()
    {
        std::u16string w;
        for (;;)
        {
            const WORD c = Word();
            if (!m_ok || c == 0)
                break;
            w.push_back(static_cast<char16_t>(c));
            if (w.size() > 65535)
            {
                m_ok = false;
                break;
            }
        }
        return ToUtf8(w);
    }
    // A string, an ordinal (0xFFFF then its number) or nothing (0).
    struct NameOrId
    {
        bool present = false;
        bool isId = false;
        WORD id = 0;
        std::string name;
    };
    NameOrId NameOrOrdinal()
    {
        NameOrId out;
        WORD first = 0;
        if (!Peek(first))
            return out;
        if (first == 0)
        {
            Word();
            return out;
        }
        out.present = true;
        if (first == 0xFFFF)
        {
            Word();
            out.isId = true;
            out.id = Word();
            return out;
        }
        out.name = String();
        return out;
    }

  private:
    bool Peek(WORD& v)
    {
        if (!m_ok || m_size - std::min(m_pos, m_size) < sizeof v)
        {
            m_ok = false;
            return false;
        }
        std::memcpy(&v, m_base + m_pos, sizeof v);
        return true;
    }
    void Copy(void* out, size_t n)
    {
        if (!m_ok || m_size - std::min(m_pos, m_size) < n)
        {
            m_ok = false;
            return;
        }
        std::memcpy(out, m_base + m_pos, n);
        m_pos += n;
    }
    static std::string ToUtf8(const std::u16string& w) { return win32::utf8::Utf16ToUtf8(w); }

    const BYTE* m_base;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

struct ItemTemplate
{
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    Reader::NameOrId cls, title;
    const BYTE* creationData = nullptr; // the extra bytes, behind their length word
    WORD creationSize = 0;
};

struct DialogTemplate
{
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    Reader::NameOrId menu, cls;
    std::string title;
    bool hasFont = false;
    int pointSize = 8;
    int weight = 400;
    bool italic = false;
    BYTE charset = 1;
    std::string face;
    std::vector<ItemTemplate> items;
};

// dlgtemplate: reads a dialog template (DLGTEMPLATE or DLGTEMPLATEEX), never past size bytes.
std::optional<DialogTemplate> Parse(const void* data, size_t size);
// dlgtemplate: the class of a predefined control's ordinal, or null.
const char* PredefinedClass(WORD ordinal);

// dialog: a control's style; whether the keyboard can reach it (shown and enabled by its own
// style); the dialog's controls in Z order, going into the controls of WS_EX_CONTROLPARENT children.
DWORD Style(HWND h);
bool IsUsable(HWND h);
void CollectControls(HWND parent, std::vector<HWND>& out);
// dialog: marks a dialog as a message box (for the scripted answers).
void MarkMessageBox(HWND hDlg);
} // namespace win32::dlg
