/*
 * Implements cursor objects and the pointer behind the Win32 cursor calls. Handles are the
 * addresses of objects held in one registry, and every lookup goes through its live set under its
 * lock. Loaded and created cursors are reduced to one of the display's fixed shapes, while the
 * picture itself is kept for callers that ask for it. The current cursor belongs to each thread,
 * but the shape on screen and the show count belong to the whole process, so the last SetCursor
 * from any thread decides what is seen. Position and clip rectangle sit in a second structure with
 * its own lock, and moves through the pointer functions are confined there before they are stored.
 */
#include "cursor.h"

#include "error.h"
#include "inputstate.h"
#include "resource.h"
#include "screenwindow.h"
#include "sysinfo.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace
{

// A cursor object; a handle is its address, checked against the live set before use.
struct CursorObject
{
    int systemId = 0; // IDC_ number of a system shape, else 0
    display::Cursor shape = display::Cursor::Arrow;
    // True for system and resource cursors, which DestroyCursor accepts but leaves alone. The two
    // functions that create cursors clear it, and only those objects can be freed.
    bool shared = true;
    win32::CursorImage image;
};

struct SystemShape
{
    int id;
    display::Cursor shape;
};

// Several ids may share one display shape, such as 32640 and 32646, so the id is kept in the
// object and cannot be worked back from the shape.
const SystemShape kSystemShapes[] = {
    {32512, display::Cursor::Arrow},       {32513, display::Cursor::IBeam},
    {32514, display::Cursor::Wait},        {32515, display::Cursor::Cross},
    {32516, display::Cursor::UpArrow},     {32640, display::Cursor::SizeAll},
    {32641, display::Cursor::Arrow},       {32642, display::Cursor::SizeNWSE},
    {32643, display::Cursor::SizeNESW},    {32644, display::Cursor::SizeWE},
    {32645, display::Cursor::SizeNS},      {32646, display::Cursor::SizeAll},
    {32648, display::Cursor::No},          {32649, display::Cursor::Hand},
    {32650, display::Cursor::AppStarting}, {32651, display::Cursor::Help},
};

// Each object has exactly one owner among the three containers below, and its address is also in
// the live set. Entries must enter and leave both together, under the lock, or Lookup would refuse
// a good handle or return a freed object.
struct Registry
{
    std::mutex lock;
    std::set<const CursorObject*> live;
    std::map<int, std::unique_ptr<CursorObject>> system;
    // Cursors of resources, by module and upper-case name ("#n" for ids).
    std::map<std::pair<HINSTANCE, std::string>, std::unique_ptr<CursorObject>> resources;
    std::set<std::unique_ptr<CursorObject>> created;
};

Registry& Reg()
{
    // The initialiser of a static local runs once even when threads race here, so the system
    // shapes can be added without taking the lock.
    static Registry* r = []
    {
        auto* reg = new Registry; // never destroyed: handles may be used during exit
        for (const SystemShape& s : kSystemShapes)
        {
            auto obj = std::make_unique<CursorObject>();
            obj->systemId = s.id;
            obj->shape = s.shape;
            obj->image.width = obj->image.height = 32;
            reg->live.insert(obj.get());
            reg->system[s.id] = std::move(obj);
        }
        return reg;
    }();
    return *r;
}

HCURSOR ToHandle(const CursorObject* obj)
{
    return reinterpret_cast<HCURSOR>(const_cast<CursorObject*>(obj));
}

// The object behind a handle, or null; the caller holds the registry lock.
const CursorObject* Lookup(Registry& reg, HCURSOR h)
{
    auto* obj = reinterpret_cast<const CursorObject*>(h);
    // The address is only compared, not followed, so a stale or made-up handle is harmless here.
    // Null is never in the set and so gives null.
    return reg.live.count(obj) ? obj : nullptr;
}

HCURSOR SystemCursor(int id)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.system.find(id);
    return it == reg.system.end() ? nullptr : ToHandle(it->second.get());
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened first, because shifting a value of 128 or more left by 24 would not
    // fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads hot spot and size from a .cur file: its entry nearest to 32 pixels wide. Every entry must
// lie inside the bytes.
bool ParseCurFile(const uint8_t* data, size_t size, win32::CursorImage& image)
{
    if (size < 6 || Le16(data) != 0 || Le16(data + 2) != 2)
        return false;
    const size_t count = Le16(data + 4);
    // The whole table of 16-byte entries must be present before the loop reads it. Two entries,
    // for example, need 6 + 32 = 38 bytes.
    if (count == 0 || size < 6 + count * 16)
        return false;
    // The value count stands for "none chosen yet", so the first entry is taken whatever its
    // distance.
    size_t best = count;
    int bestDistance = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + 6 + i * 16;
        const uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
        // The offset is compared first so that size - offset cannot wrap. Adding offset and length
        // instead could overflow 32 bits and let a bad entry through.
        if (bytes == 0 || offset > size || bytes > size - offset)
            return false;
        // The width is stored in one byte, where 0 means 256.
        const int w = e[0] ? e[0] : 256;
        const int distance = std::abs(w - 32);
        // Only a strictly smaller distance replaces the choice, so the earlier entry wins a tie.
        // Widths 16, 48 and 32 give distances 16, 16 and 0, and the third is taken; with 16 and 48
        // alone the first stays.
        if (best == count || distance < bestDistance)
            best = i, bestDistance = distance;
    }
    const uint8_t* e = data + 6 + best * 16;
    image.width = e[0] ? e[0] : 256;
    image.height = e[1] ? e[1] : 256;
    image.hotX = Le16(e + 4);
    image.hotY = Le16(e + 6);
    return true;
}

// A cursor resource as Windows keeps it in a module: the hot spot, then a DIB whose height counts
// both masks.
bool ParseCursorResource(const uint8_t* data, size_t size, win32::CursorImage& image)
{
    // Four bytes of hot spot and a 40-byte header are the least that can be read. The size test
    // comes first, so the later reads stay in bounds and size - 4 cannot wrap.
    if (size < 4 + 40 || Le32(data + 4) < 40 || Le32(data + 4) > size - 4)
        return false;
    const int32_t w = static_cast<int32_t>(Le32(data + 8));
    const int32_t h = static_cast<int32_t>(Le32(data + 12));
    // The height limit is twice the width limit because both masks are counted: a cursor 32 high
    // is stored as 64 and halved below. Negative heights are refused.
    if (w <= 0 || w > 256 || h <= 0 || h > 512)
        return false;
    image.hotX = Le16(data);
    image.hotY = Le16(data + 2);
    image.width = w;
    image.height = h / 2;
    return true;
}

bool ParseCursorBytes(const uint8_t* data, size_t size, win32::CursorImage& image)
{
    // The file form is tried first because it has a fixed start to recognise, while the resource
    // form begins with a hot spot that can hold any value. A failed first parse leaves the image
    // untouched, since it writes only after its checks.
    return ParseCurFile(data, size, image) || ParseCursorResource(data, size, image);
}

// The display knows a fixed set of shapes; a cursor of our own shows as the nearest one.
display::Cursor NearestShape(const std::string& upperName, const win32::CursorImage& image)
{
    // The match is case-sensitive, so the name must already be in upper case, as ResourceKey gives
    // it. A "#n" key or an empty name matches neither word and falls through to the hot spot test.
    if (upperName.find("HAND") != std::string::npos)
        return display::Cursor::Hand;
    if (upperName.find("TEXT") != std::string::npos)
        return display::Cursor::IBeam;
    // A hot spot in the middle marks a precise point, as the cross does.
    const bool centred = std::abs(2 * image.hotX - image.width) <= image.width / 2 &&
                         std::abs(2 * image.hotY - image.height) <= image.height / 2;
    return centred ? display::Cursor::Cross : display::Cursor::Arrow;
}

// Gives one cache key to the spellings of the same resource: the id 101, "#101" and "#0101" all
// become "#101", and "Hand" and "HAND" both become "HAND".
std::string ResourceKey(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string s(name);
    if (s.size() > 1 && s[0] == '#')
        return "#" + std::to_string(std::strtoul(s.c_str() + 1, nullptr, 10));
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Each thread starts with the arrow.
thread_local bool t_cursorSet = false;
// Null is a valid current cursor after SetCursor(nullptr), so t_cursorSet, not this value, tells
// whether the thread has chosen one yet.
thread_local HCURSOR t_current = nullptr;
// Joined to the other programs' thread: GetCursor gives the screen's pointer, made again on each
// call while attached (the one made before goes then).
thread_local bool t_attachedToScreen = false;
thread_local HCURSOR t_screenPointer = nullptr;

// The pointer the screen shows, as a cursor of its picture; the colours come premultiplied.
HCURSOR ScreenPointerCursor()
{
    display::Driver::PointerImage pointer;
    // The sizes must be positive before the clamps below, whose upper bound would otherwise fall
    // under 0, and the pixel count must match before the pixels are copied.
    if (!display::GetDriver().GetPointerImage(pointer) || pointer.width <= 0 || pointer.height <= 0 ||
        pointer.pixels.size() != static_cast<size_t>(pointer.width) * static_cast<size_t>(pointer.height))
        return nullptr;
    win32::CursorImage image;
    image.width = pointer.width;
    image.height = pointer.height;
    image.hotX = std::clamp(pointer.hotX, 0, pointer.width - 1);
    image.hotY = std::clamp(pointer.hotY, 0, pointer.height - 1);
    image.argb.resize(pointer.pixels.size());
    for (size_t i = 0; i < pointer.pixels.size(); ++i)
    {
        const uint32_t p = pointer.pixels[i];
        const uint32_t a = p >> 24;
        // A fully clear pixel has no colour to recover, and the division below would be by zero.
        if (a == 0)
        {
            image.argb[i] = 0;
            continue;
        }
        // Undoes the premultiplication, rounding to nearest. With alpha 128 a stored 64 becomes
        // (64 * 255 + 64) / 128 = 128. The cap keeps a channel larger than its alpha from spilling
        // into the next one.
        const auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        image.argb[i] = (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) |
                        straight(p & 0xFF);
    }
    return win32::CreateCursorFromImage(image);
}

std::atomic<int> g_showCount{0};
std::atomic<display::Cursor> g_visibleShape{display::Cursor::Arrow};

struct PointerState
{
    std::mutex lock;
    POINT pos{0, 0};
    bool clipped = false;
    RECT clip{0, 0, 0, 0};
};

PointerState& Pointer()
{
    static PointerState* p = new PointerState;
    return *p;
}

RECT VirtualScreen()
{
    return win32::CurrentScreenLayout().virtualScreen;
}

// Keeps a point inside a rectangle whose right and bottom edges are outside it.
POINT Inside(POINT pt, const RECT& r)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With edges 0 and 1920 the largest x is 1919.
    pt.x = std::clamp<LONG>(pt.x, r.left, std::max(r.left, r.right - 1));
    pt.y = std::clamp<LONG>(pt.y, r.top, std::max(r.top, r.bottom - 1));
    return pt;
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (!lpCursorName)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!hInstance)
    {
        // Without a module only numeric ids are looked up; a string name fails even if it reads
        // "#32512".
        HCURSOR h = IS_INTRESOURCE(lpCursorName)
                        ? SystemCursor(static_cast<int>(reinterpret_cast<uintptr_t>(lpCursorName)))
                        : nullptr;
        if (!h)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return h;
    }
    // The lock is dropped between the cache lookup and the insertion, so finding and parsing the
    // resource do not hold up other threads. The slot must therefore be checked again at the end.
    const std::string key = ResourceKey(lpCursorName);
    Registry& reg = Reg();
    {
        std::lock_guard<std::mutex> guard(reg.lock);
        auto it = reg.resources.find({hInstance, key});
        if (it != reg.resources.end())
            return ToHandle(it->second.get());
    }
    HRSRC res = FindResourceA(hInstance, lpCursorName, RT_CURSOR);
    if (!res)
        return nullptr; // FindResourceA set the error
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(hInstance, res)));
    const DWORD size = SizeofResource(hInstance, res);
    auto obj = std::make_unique<CursorObject>();
    if (!data || !ParseCursorBytes(data, size, obj->image))
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The whole resource is kept, not just the size and hot spot that were parsed.
    obj->image.bytes.assign(data, data + size);
    obj->shape = NearestShape(key, obj->image);
    std::lock_guard<std::mutex> guard(reg.lock);
    auto& slot = reg.resources[{hInstance, key}];
    if (!slot) // another thread may have loaded it meanwhile
    {
        reg.live.insert(obj.get());
        slot = std::move(obj);
    }
    // The handle comes from the slot, not from obj, so a thread that lost the race returns the
    // winner's cursor and its own copy is freed without ever having been live.
    return ToHandle(slot.get());
}

HCURSOR CreateCursor(HINSTANCE hInst, int xHotSpot, int yHotSpot, int nWidth, int nHeight,
                     const void* pvANDPlane, const void* pvXORPlane)
{
    (void)hInst;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 256 || nHeight > 256 || !pvANDPlane || !pvXORPlane ||
        xHotSpot < 0 || yHotSpot < 0 || xHotSpot >= nWidth || yHotSpot >= nHeight)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_unique<CursorObject>();
    obj->shared = false;
    obj->image.hotX = xHotSpot;
    obj->image.hotY = yHotSpot;
    obj->image.width = nWidth;
    obj->image.height = nHeight;
    // Rows of one-bit pixels are padded to 16 bits. A width of 33 takes 6 bytes a row, and 32 by
    // 32 takes 4 * 32 = 128 bytes. The caller must supply that many bytes in each plane.
    const size_t plane = static_cast<size_t>((nWidth + 15) / 16 * 2) * static_cast<size_t>(nHeight);
    const auto* a = static_cast<const uint8_t*>(pvANDPlane);
    const auto* x = static_cast<const uint8_t*>(pvXORPlane);
    obj->image.bytes.assign(a, a + plane);
    obj->image.bytes.insert(obj->image.bytes.end(), x, x + plane);
    // Marks the bytes as two bare planes, AND first and then XOR, with no header in front.
    obj->image.planes = true;
    obj->shape = NearestShape("", obj->image);
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    // The handle is taken before the move below, which leaves obj null.
    HCURSOR h = ToHandle(obj.get());
    reg.live.insert(obj.get());
    reg.created.insert(std::move(obj));
    return h;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    const CursorObject* obj = Lookup(reg, hCursor);
    if (!obj)
    {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // Shared cursors report success but stay alive, since their cached handles are handed out
    // again by later loads.
    if (obj->shared)
        return TRUE;
    reg.live.erase(obj);
    // The set is keyed by unique_ptr and cannot be searched with a plain address, so it is walked.
    for (auto it = reg.created.begin(); it != reg.created.end(); ++it)
    {
        if (it->get() == obj)
        {
            reg.created.erase(it);
            break;
        }
    }
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    // Must come before t_current is replaced. On a thread's first call it also loads the arrow, so
    // the caller gets that back rather than null.
    HCURSOR previous = GetCursor();
    t_current = hCursor;
    t_cursorSet = true;
    const display::Cursor shape = win32::DisplayShapeOf(hCursor);
    // Input is told only when the visible shape differs, so swapping two cursors that map to the
    // same shape stays quiet. A null or dead handle maps to Hidden.
    if (g_visibleShape.exchange(shape) != shape)
        win32::input::detail::CursorChanged();
    return previous;
}

HCURSOR GetCursor()
{
    if (t_attachedToScreen)
    {
        // Frees the picture made by the previous call, so a handle obtained while attached lasts
        // only until this thread next asks while attached.
        if (t_screenPointer)
            DestroyCursor(t_screenPointer);
        t_screenPointer = ScreenPointerCursor();
        return t_screenPointer;
    }
    if (!t_cursorSet)
    {
        t_current = LoadCursorA(nullptr, IDC_ARROW);
        t_cursorSet = true;
    }
    return t_current;
}

BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach)
{
    // Only one pairing is supported: the calling thread itself with the screen window's thread.
    // Attaching twice succeeds, but detaching without being attached fails.
    if (idAttach != GetCurrentThreadId() || idAttachTo != win32::screenwindow::kThreadId)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!fAttach && !t_attachedToScreen)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The cursor taken while attached stays valid after: programs draw it once they are back.
    t_attachedToScreen = fAttach != FALSE;
    return TRUE;
}

int ShowCursor(BOOL bShow)
{
    // The count starts at 0 and the pointer is hidden while it is below 0. Hides and shows must
    // balance: two hides give -2, and one show gives only -1, which is still hidden.
    const int count = bShow ? ++g_showCount : --g_showCount;
    // Only the crossing of 0 changes what is seen.
    if (count == 0 || count == -1)
        win32::input::detail::CursorChanged();
    return count;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpPoint = win32::pointer::Position();
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    POINT pt{X, Y};
    win32::pointer::SetPosition(pt);
    // SetPosition has changed pt to the confined point by now, so input hears where the pointer
    // really went.
    win32::input::detail::PointerWarped(pt);
    return TRUE;
}

BOOL ClipCursor(const RECT* lpRect)
{
    PointerState& p = Pointer();
    POINT moved;
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (!lpRect)
        {
            // Lifting the clip leaves the pointer where it is, so no move is reported.
            p.clipped = false;
            return TRUE;
        }
        const RECT v = VirtualScreen();
        // The request is cut down to the virtual screen. If left is 100 and right is 50, right
        // becomes 101 below and x is held at 100.
        RECT r{std::max(lpRect->left, v.left), std::max(lpRect->top, v.top), std::min(lpRect->right, v.right),
               std::min(lpRect->bottom, v.bottom)};
        // A rectangle outside the screen or turned inside out still pins the pointer somewhere.
        if (r.right <= r.left)
            r.right = r.left + 1;
        if (r.bottom <= r.top)
            r.bottom = r.top + 1;
        p.clipped = true;
        p.clip = r;
        moved = Inside(p.pos, r);
        changed = moved.x != p.pos.x || moved.y != p.pos.y;
        p.pos = moved;
    }
    // Reported after the lock is released, because the mutex is not recursive and a call back into
    // Position() from there would deadlock.
    if (changed)
        win32::input::detail::PointerWarped(moved);
    return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect)
{
    if (!lpRect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PointerState& p = Pointer();
    std::lock_guard<std::mutex> guard(p.lock);
    *lpRect = p.clipped ? p.clip : VirtualScreen();
    return TRUE;
}

namespace win32
{

int SystemCursorId(HCURSOR cursor)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    const CursorObject* obj = Lookup(reg, cursor);
    // 0 means either a cursor that is not a system one or a handle that is not live.
    return obj ? obj->systemId : 0;
}

display::Cursor DisplayShapeOf(HCURSOR cursor)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    const CursorObject* obj = Lookup(reg, cursor);
    return obj ? obj->shape : display::Cursor::Hidden;
}

HCURSOR CreateCursorFromImage(const CursorImage& image)
{
    if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 ||
        image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_unique<CursorObject>();
    obj->shared = false;
    obj->image = image;
    // This cursor's picture is its argb pixels, so raw bytes and the planes mark copied from the
    // caller's image are dropped.
    obj->image.bytes.clear();
    obj->image.planes = false;
    obj->shape = NearestShape("", obj->image);
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    HCURSOR h = ToHandle(obj.get());
    reg.live.insert(obj.get());
    reg.created.insert(std::move(obj));
    return h;
}

bool GetCursorImage(HCURSOR cursor, CursorImage& image)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    const CursorObject* obj = Lookup(reg, cursor);
    if (!obj)
        return false;
    // Copied under the lock, so the caller's image outlives a DestroyCursor on another thread. A
    // system shape yields only its 32 by 32 size, without pixels.
    image = obj->image;
    return true;
}

display::Cursor VisibleCursorShape()
{
    return g_showCount.load() < 0 ? display::Cursor::Hidden : g_visibleShape.load();
}

} // namespace win32

namespace win32::pointer
{

POINT Position()
{
    PointerState& p = Pointer();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.pos;
}

POINT Confine(POINT pt)
{
    PointerState& p = Pointer();
    std::lock_guard<std::mutex> guard(p.lock);
    // The screen comes first and the clip last, so the clip has the final say when both apply.
    pt = Inside(pt, VirtualScreen());
    if (p.clipped)
        pt = Inside(pt, p.clip);
    return pt;
}

bool SetPosition(POINT& pt)
{
    const POINT asked = pt;
    // Confine takes the pointer lock itself, so it must run before the guard below; calling it
    // with the lock held would deadlock.
    pt = Confine(pt);
    PointerState& p = Pointer();
    std::lock_guard<std::mutex> guard(p.lock);
    p.pos = pt;
    // True means the point had to be moved. On a screen spanning 0 to 1920, asking for x = 2000
    // stores 1919 and returns true.
    return pt.x != asked.x || pt.y != asked.y;
}

void Reset()
{
    PointerState& p = Pointer();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.clipped = false;
    }
    g_showCount = 0;
    g_visibleShape = display::Cursor::Arrow;
    // This flag is per thread, so only the calling thread goes back to the arrow, at its next
    // GetCursor. The position is kept, and input is not notified.
    t_cursorSet = false;
}

} // namespace win32::pointer
