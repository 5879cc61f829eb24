/*
 * Holds the GDI objects of the process in one table and implements the calls that add, find,
 * describe and free them. AddGdiObject fills a slot and returns its handle, FindSlot turns a
 * handle back into the slot, and TakeObject empties the slot for reuse. GdiRef counts uses in the
 * slot, and DeleteObject refuses while that count is above zero. Slots are touched only under the
 * table's mutex, which is not recursive, so objects are destroyed after it is released.
 */
#include "gdiobj.h"
#include "palette.h"

#include "brush.h"
#include "error.h"
#include "font.h"
#include "pen.h"

#include <array>
#include <mutex>
#include <vector>

namespace win32
{
namespace
{

// Handle layout: bits 24..31 the slot's reuse count (1..255), bits 4..23 the slot index, low
// bits 0x4. Every handle is far above the small values that stand for system colours where a
// brush is expected, and never null.
constexpr uint32_t kMaxSlots = 1u << 20;
// FindSlot turns away values whose low four bits differ from this, null among them.
constexpr uint32_t kTag = 0x4;

// A slot without an object is free and its index is in freeSlots. The reuse count outlives the
// object; the other fields are reset.
struct Slot
{
    std::unique_ptr<GdiObject> object;
    uint8_t reuse = 0;
    bool stock = false;
    int uses = 0; // GdiRef count
};

struct GdiTable
{
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
};

GdiTable& Table()
{
    static GdiTable* table = new GdiTable; // never destroyed: objects may be freed during exit
    return *table;
}

HGDIOBJ MakeHandle(uint32_t index, uint8_t reuse)
{
    // Index 5 with reuse count 2 gives 0x02000054.
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>((uint32_t(reuse) << 24) | (index << 4) | kTag));
}

// The slot of an open handle; the table lock must be held.
Slot* FindSlot(GdiTable& t, HGDIOBJ h)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v > 0xFFFFFFFFu || (v & 0xF) != kTag)
        return nullptr;
    const uint32_t index = (uint32_t(v) >> 4) & (kMaxSlots - 1);
    const uint8_t reuse = uint8_t(v >> 24);
    if (index >= t.slots.size())
        return nullptr;
    Slot& s = t.slots[index];
    // A mismatch in the count means the handle belongs to an earlier occupant of the slot.
    return s.object && s.reuse == reuse ? &s : nullptr;
}

// Needs the table lock. The object is handed back rather than destroyed here, so that the caller
// can let it go once the lock is released.
std::unique_ptr<GdiObject> TakeObject(GdiTable& t, Slot& s)
{
    std::unique_ptr<GdiObject> object = std::move(s.object);
    s.uses = 0;
    s.stock = false;
    t.freeSlots.push_back(static_cast<uint32_t>(&s - t.slots.data()));
    return object;
}

} // namespace

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object, bool stock)
{
    if (!object)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    if (!t.freeSlots.empty())
    {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    }
    else if (t.slots.size() < kMaxSlots)
    {
        index = static_cast<uint32_t>(t.slots.size());
        // Growing the vector may move the slots, so a Slot pointer is good only while the lock is
        // held. The objects are held by pointer and stay where they are.
        t.slots.emplace_back();
    }
    else
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Slot& s = t.slots[index];
    // Runs from 1 to 255 and back to 1. It is never 0 for a filled slot, so a small value such as
    // 0x4 matches nothing.
    s.reuse = s.reuse == 255 ? 1 : uint8_t(s.reuse + 1);
    s.object = std::move(object);
    s.stock = stock;
    s.uses = 0;
    return MakeHandle(index, s.reuse);
}

// The table keeps ownership, and the lock is gone on return: the pointer lasts only until the
// object is freed. A GdiRef holds off DeleteObject, but not DestroyGdiObject.
GdiObject* LookupGdiObject(HGDIOBJ h)
{
    GdiTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    Slot* s = FindSlot(t, h);
    if (!s)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return s->object.get();
}

bool IsStockObject(HGDIOBJ h)
{
    GdiTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    Slot* s = FindSlot(t, h);
    return s && s->stock;
}

// Skips the stock, kind and use checks of DeleteObject and leaves the last error alone.
bool DestroyGdiObject(HGDIOBJ h)
{
    std::unique_ptr<GdiObject> doomed; // freed after the lock is let go: it may release uses
    {
        GdiTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        Slot* s = FindSlot(t, h);
        if (!s)
            return false;
        doomed = TakeObject(t, *s);
    }
    return true;
}

// A handle that is not open is still stored, but counts as no use.
GdiRef::GdiRef(HGDIOBJ h) : m_handle(h)
{
    if (!h)
        return;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (Slot* s = FindSlot(t, h))
        ++s->uses;
}

GdiRef& GdiRef::operator=(const GdiRef& other)
{
    if (this != &other)
    {
        // The new use is counted before the old one is dropped: after the swap, copy holds the old
        // handle and releases it in its destructor.
        GdiRef copy(other);
        std::swap(m_handle, copy.m_handle);
    }
    return *this;
}

GdiRef::~GdiRef()
{
    if (!m_handle)
        return;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The object may have been destroyed in the meantime and its slot refilled. The lookup then
    // fails, so the new occupant's count is untouched.
    if (Slot* s = FindSlot(t, m_handle))
        if (s->uses > 0)
            --s->uses;
}

} // namespace win32

BOOL DeleteObject(HGDIOBJ ho)
{
    using namespace win32;
    // Outlives the locked block on purpose. A destructor that releases a GdiRef takes the table
    // lock itself and would deadlock inside it.
    std::unique_ptr<GdiObject> doomed;
    {
        GdiTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        Slot* s = FindSlot(t, ho);
        if (!s)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Comes before the use check, so deleting a stock object succeeds even while it is
        // selected.
        if (s->stock)
            return TRUE;
        const DWORD type = s->object->ObjectType();
        if (type == OBJ_DC || type == OBJ_MEMDC || s->uses > 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        doomed = TakeObject(t, *s);
    }
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    win32::GdiObject* object = win32::LookupGdiObject(h);
    return object ? object->ObjectType() : 0;
}

int GetObjectA(HANDLE h, int c, LPVOID pv)
{
    win32::GdiObject* object = win32::LookupGdiObject(h);
    if (!object)
        return 0;
    // A null pv passes with any c from 0 up, since it only asks for the size; a real buffer needs
    // at least one byte.
    if (c < 0 || (pv && c == 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return object->Describe(c, pv);
}

HGDIOBJ GetStockObject(int i)
{
    // Made on first use, once per index.
    static std::mutex lock;
    static std::array<HGDIOBJ, DC_PEN + 1> stock{};
    if (i < 0 || i > DC_PEN)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Held while the object is made, so two threads asking for the same index get the same handle.
    std::lock_guard<std::mutex> guard(lock);
    // The makers are tried in turn until one returns a handle. An index that none of them serves
    // stays null and is tried again on the next call.
    if (!stock[i])
        stock[i] = win32::MakeStockBrush(i);
    if (!stock[i])
        stock[i] = win32::MakeStockPen(i);
    if (!stock[i])
        stock[i] = win32::MakeStockFont(i);
    if (!stock[i])
        stock[i] = win32::MakeStockPalette(i);
    if (!stock[i])
        SetLastError(ERROR_INVALID_PARAMETER);
    return stock[i];
}
