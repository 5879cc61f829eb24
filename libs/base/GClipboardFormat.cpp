/*
 * Translates the program's format keys into system clipboard ids and prepares format descriptions
 * and block copies for OLE transfers. Registration fills a process-wide map under a mutex; lookups
 * answer the three system keys from constants and the others from that map. A private key has to
 * be registered before it is looked up, or its id is 0.
 */
#include "GClipboardFormat.h"

#include "GMap.h"

#include <cstring>
#include <mutex>

namespace
{

struct FormatRegistry
{
    std::mutex lock;
    GMap<GClipboardFormat, unsigned int> ids;
};

FormatRegistry& Registry()
{
    // Built on first use, so a registration made during static initialisation finds it ready.
    static FormatRegistry registry;
    return registry;
}

} // namespace

bool RegisterClipboardFormatName(GClipboardFormat key, const GString& name)
{
    const UINT id = RegisterClipboardFormatA(name.GetData());
    if (id == 0)
        return false;
    FormatRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.ids[key] = id;
    return true;
}

unsigned int GetClipboardFormatId(GClipboardFormat key)
{
    switch (key)
    {
    case kClipboardText:
        return CF_TEXT;
    case kClipboardBitmap:
        return CF_BITMAP;
    case kClipboardDib:
        return CF_DIB;
    default:
        break;
    }
    FormatRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // find instead of operator[], so that asking for an unknown key does not insert it.
    auto it = r.ids.find(key);
    return it == r.ids.end() ? 0 : it->second;
}

FORMATETC MakeFormatEtc(GClipboardFormat key)
{
    FORMATETC f{};
    f.cfFormat = CLIPFORMAT(GetClipboardFormatId(key));
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_HGLOBAL;
    return f;
}

HGLOBAL DuplicateGlobal(HGLOBAL block)
{
    const void* source = block ? GlobalLock(block) : nullptr;
    if (!source)
        return nullptr;
    // This is the allocated size, which can be larger than the size once asked for, so the copy
    // may carry extra bytes at its end.
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy)
    {
        void* target = GlobalLock(copy);
        if (size)
            std::memcpy(target, source, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(block);
    return copy;
}
