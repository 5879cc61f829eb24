// Dialog templates: reading DLGTEMPLATE and DLGTEMPLATEEX records.
#include "dialogimpl.h"

namespace win32::dlg
{
// Walks the block once from front to back. The fields vary in length, so each read fixes where the
// next one starts, and even a value that is thrown away has to be read. Null data or a template
// that runs short gives nullopt, never a partial result.
std::optional<DialogTemplate> Parse(const void* data, size_t size)
{
    if (!data)
        return std::nullopt;
    Reader r(static_cast<const BYTE*>(data), size);
    DialogTemplate t;
    const WORD first = r.Word();
    const WORD second = r.Word();
    // An extended template opens with the words 1 and 0xFFFF. In a plain one the same four bytes
    // are the style, low word first: 0x00C0 and 0x80C8 make 0x80C800C0.
    const bool extended = first == 1 && second == 0xFFFF;
    if (extended)
    {
        r.Dword(); // help id
        t.exStyle = r.Dword();
        t.style = r.Dword();
    }
    else
    {
        t.style = static_cast<DWORD>(first) | (static_cast<DWORD>(second) << 16);
        t.exStyle = r.Dword();
    }
    const WORD count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    t.menu = r.NameOrOrdinal();
    t.cls = r.NameOrOrdinal();
    t.title = r.String();
    if (t.style & DS_SETFONT)
    {
        t.hasFont = true;
        t.pointSize = static_cast<short>(r.Word());
        if (extended)
        {
            t.weight = r.Word();
            t.italic = r.Byte() != 0;
            t.charset = r.Byte();
        }
        t.face = r.String();
    }
    // Testing Ok on each pass ends the loop early when a large count, up to 65535, stands over
    // short data.
    for (WORD i = 0; i < count && r.Ok(); ++i)
    {
        r.AlignDword();
        ItemTemplate item;
        if (extended)
        {
            r.Dword(); // help id
            item.exStyle = r.Dword();
            item.style = r.Dword();
        }
        else
        {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = extended ? r.Dword() : r.Word();
        item.cls = r.NameOrOrdinal();
        item.title = r.NameOrOrdinal();
        const WORD extra = r.Word();
        if (extra)
        {
            item.creationData = r.Here();
            item.creationSize = extra;
            r.Skip(extra);
        }
        t.items.push_back(std::move(item));
    }
    if (!r.Ok()) // a template that ends too early
        return std::nullopt;
    return t;
}

// Names the window class behind an ordinal stored in place of a class name; null for other
// ordinals.
const char* PredefinedClass(WORD ordinal)
{
    switch (ordinal)
    {
    case 0x0080:
        return "Button";
    case 0x0081:
        return "Edit";
    case 0x0082:
        return "Static";
    case 0x0083:
        return "ListBox";
    case 0x0084:
        return "ScrollBar";
    case 0x0085:
        return "ComboBox";
    default:
        return nullptr;
    }
}
} // namespace win32::dlg
