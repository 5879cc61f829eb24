/*
 * Walks the variable-length fields of a Win32 dialog template in memory and rebuilds the block
 * with another font. Parse reads the fixed header and steps over menu, class and title; SkipFont
 * continues from there, so measuring, reading the font and replacing it share one Layout. The
 * object keeps its copy in a movable global block, which SetTemplate replaces and Detach gives up.
 * The walkers take no length, so they rely on a well-formed template.
 */
#include "CDialogTemplate.h"

#include "AfxGlobals.h"

#include <cstring>
#include <vector>

namespace
{

// The parts of a template's header up to its font, as offsets: the menu, class and title fields
// each are 0x0000, 0xFFFF and an ordinal, or a zero-terminated UTF-16 string.
const WORD* SkipField(const WORD* p)
{
    if (*p == 0x0000)
        return p + 1;
    if (*p == 0xFFFF)
        return p + 2;
    while (*p)
        ++p;
    return p + 1;
}

const WORD* SkipString(const WORD* p)
{
    while (*p)
        ++p;
    return p + 1;
}

// Rounds up the distance from the template's start, not the address itself, so the result does not
// depend on where the block lies: offset 26 gives 28, and 28 stays 28.
const BYTE* AlignDword(const BYTE* p, const BYTE* base)
{
    const size_t off = static_cast<size_t>(p - base);
    return base + ((off + 3) & ~static_cast<size_t>(3));
}

struct Layout
{
    bool ex;
    DWORD style;
    WORD count;
    const WORD* afterTitle; // where the font fields start (or the items, without DS_SETFONT)
};

Layout Parse(const DLGTEMPLATE* t)
{
    Layout l{};
    const BYTE* base = reinterpret_cast<const BYTE*>(t);
    l.ex = CDialogTemplate::IsDialogEx(t);
    const WORD* p;
    if (l.ex)
    {
        // In an extended header the version, signature, help id and extended style come first, 2 +
        // 2 + 4 + 4 = 12 bytes. The item count follows the style at 16, and the four coordinates
        // end at 26.
        l.style = *reinterpret_cast<const DWORD*>(base + 12);
        l.count = *reinterpret_cast<const WORD*>(base + 16);
        p = reinterpret_cast<const WORD*>(base + 26);
    }
    else
    {
        l.style = t->style;
        l.count = t->cdit;
        p = reinterpret_cast<const WORD*>(base + sizeof(DLGTEMPLATE));
    }
    p = SkipField(p);
    p = SkipField(p);
    // The dialog's title has no ordinal form, so it is read as plain text.
    p = SkipString(p);
    l.afterTitle = p;
    return l;
}

const WORD* SkipFont(const Layout& l)
{
    const WORD* p = l.afterTitle;
    // Without DS_SETFONT the font fields are absent altogether, and the items follow the title.
    if (!(l.style & DS_SETFONT))
        return p;
    p += l.ex ? 3 : 1; // point size (and weight, italic and charset)
    return SkipString(p);
}

std::string Utf16ToUtf8(const WORD* p)
{
    std::string out;
    for (; *p; ++p)
    {
        const unsigned c = *p;
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            // Two bytes carry 11 bits: 0x00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::vector<WORD> Utf8ToUtf16(const char* s)
{
    std::vector<WORD> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p)
    {
        unsigned c = *p++;
        if (c >= 0xE0 && p[0] && p[1])
        {
            c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        }
        else if (c >= 0xC0 && p[0])
        {
            c = ((c & 0x1F) << 6) | (p[0] & 0x3F);
            p += 1;
        }
        out.push_back(static_cast<WORD>(c));
    }
    // The terminator is part of the result, so SetFont can write the words out as they are.
    out.push_back(0);
    return out;
}

} // namespace

CDialogTemplate::CDialogTemplate(const DLGTEMPLATE* pTemplate)
{
    if (pTemplate)
        SetTemplate(pTemplate, GetTemplateSize(pTemplate));
}

CDialogTemplate::CDialogTemplate(HGLOBAL hGlobal)
{
    // The handle stays the caller's: its content is copied and only the lock is released.
    if (auto* t = static_cast<const DLGTEMPLATE*>(::GlobalLock(hGlobal)))
    {
        SetTemplate(t, GetTemplateSize(t));
        ::GlobalUnlock(hGlobal);
    }
}

CDialogTemplate::~CDialogTemplate()
{
    if (m_hTemplate)
        ::GlobalFree(m_hTemplate);
}

BOOL CDialogTemplate::Load(LPCSTR lpDialogTemplateID)
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, lpDialogTemplateID, RT_DIALOG);
    if (!res)
        return FALSE;
    auto* t = static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(inst, res)));
    const DWORD size = ::SizeofResource(inst, res);
    if (!t || size < sizeof(DLGTEMPLATE))
        return FALSE;
    return SetTemplate(t, size);
}

BOOL CDialogTemplate::SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb)
{
    if (!pTemplate || cb == 0)
        return FALSE;
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // current template in place.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, cb);
    if (!h)
        return FALSE;
    void* p = ::GlobalLock(h);
    std::memcpy(p, pTemplate, cb);
    ::GlobalUnlock(h);
    if (m_hTemplate)
        ::GlobalFree(m_hTemplate);
    m_hTemplate = h;
    m_dwTemplateSize = cb;
    return TRUE;
}

HGLOBAL CDialogTemplate::Detach()
{
    HGLOBAL h = m_hTemplate;
    m_hTemplate = nullptr;
    m_dwTemplateSize = 0;
    return h;
}

UINT PASCAL CDialogTemplate::GetTemplateSize(const DLGTEMPLATE* pTemplate)
{
    const Layout l = Parse(pTemplate);
    const BYTE* base = reinterpret_cast<const BYTE*>(pTemplate);
    const BYTE* p = reinterpret_cast<const BYTE*>(SkipFont(l));
    for (WORD i = 0; i < l.count; ++i)
    {
        // Items start on DWORD boundaries. Aligning before an item rather than after it keeps
        // padding behind the last one out of the size.
        p = AlignDword(p, base);
        p += l.ex ? 24 : sizeof(DLGITEMTEMPLATE);
        const WORD* w = reinterpret_cast<const WORD*>(p);
        w = SkipField(w); // class
        w = SkipField(w); // title
        const WORD extra = *w++;
        // The creation data's length counts bytes, so it is added to a byte pointer.
        p = reinterpret_cast<const BYTE*>(w) + extra;
    }
    return static_cast<UINT>(p - base);
}

BOOL PASCAL CDialogTemplate::GetFont(const DLGTEMPLATE* pTemplate, CString& strFaceName, WORD& nFontSize)
{
    const Layout l = Parse(pTemplate);
    if (!(l.style & DS_SETFONT))
        return FALSE;
    nFontSize = l.afterTitle[0];
    strFaceName = CString(Utf16ToUtf8(l.afterTitle + (l.ex ? 3 : 1)));
    return TRUE;
}

BOOL CDialogTemplate::GetFont(CString& strFaceName, WORD& nFontSize) const
{
    auto* t = static_cast<const DLGTEMPLATE*>(::GlobalLock(m_hTemplate));
    if (!t)
        return FALSE;
    const BOOL ok = GetFont(t, strFaceName, nFontSize);
    ::GlobalUnlock(m_hTemplate);
    return ok;
}

BOOL CDialogTemplate::SetFont(LPCSTR lpFaceName, WORD nFontSize)
{
    auto* t = static_cast<const DLGTEMPLATE*>(::GlobalLock(m_hTemplate));
    if (!t || !lpFaceName)
        return FALSE;
    const BYTE* base = reinterpret_cast<const BYTE*>(t);
    const Layout l = Parse(t);
    const BYTE* fontStart = reinterpret_cast<const BYTE*>(l.afterTitle);
    const BYTE* fontEnd = reinterpret_cast<const BYTE*>(SkipFont(l));
    // The items start at the next DWORD boundary after the font.
    const BYTE* items = AlignDword(fontEnd, base);
    const BYTE* end = base + m_dwTemplateSize;

    // The result is built apart from the locked block, which SetTemplate frees at the end.
    std::vector<BYTE> out(base, fontStart);
    auto putWord = [&](WORD w)
    {
        out.push_back(static_cast<BYTE>(w & 0xFF));
        out.push_back(static_cast<BYTE>(w >> 8));
    };
    putWord(nFontSize);
    if (l.ex)
    {
        if (l.style & DS_SETFONT)
        {
            out.insert(out.end(), fontStart + 2, fontStart + 6); // weight, italic, charset
        }
        else
        {
            putWord(FW_NORMAL);
            putWord(0x0100); // not italic, DEFAULT_CHARSET
        }
    }
    for (WORD w : Utf8ToUtf16(lpFaceName))
        putWord(w);
    // The vector begins at the template's start, so its size is also the offset of the next byte:
    // 46 bytes grow to 48, and the first item is aligned again.
    while (out.size() % 4)
        out.push_back(0);
    // The items move as one piece from one aligned offset to another, so the padding between them
    // stays right.
    out.insert(out.end(), items, end);
    // The style word with DS_SETFONT.
    DWORD style = l.style | DS_SETFONT;
    // The style lies at offset 12 of an extended header and at 0 of a plain one. Without this bit,
    // a template that had no font would have its new font fields read as items.
    std::memcpy(out.data() + (l.ex ? 12 : 0), &style, sizeof style);
    ::GlobalUnlock(m_hTemplate);
    return SetTemplate(reinterpret_cast<const DLGTEMPLATE*>(out.data()), static_cast<UINT>(out.size()));
}
