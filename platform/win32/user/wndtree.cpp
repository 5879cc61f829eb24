/*
 * Keeps the process's windows as a tree under two roots, the desktop and the message root, beside
 * a table from handle values to the owning pointers. Look-ups start from a handle and go through
 * the table; enumeration and geometry start from a Window and follow its child and parent links.
 * The two are separate: adding or removing a table entry leaves the parent's child list to the
 * caller. CallProc takes the lock itself, while the other functions that read windows rely on
 * their caller to hold it.
 */
#include "wndtree.h"

#include "error.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace win32::wnd
{

namespace
{

struct Tree
{
    // Recursive, so a function can take a Guard while its caller on the same thread already holds
    // one.
    std::recursive_mutex lock;
    std::unordered_map<uint32_t, std::shared_ptr<Window>> windows;
    Window desktop;
    Window messageRoot;
};

Tree& T()
{
    // Never destroyed: threads may reach the tree while the process exits.
    static Tree* tree = []
    {
        auto* t = new Tree;
        t->desktop.isDesktop = true;
        t->desktop.style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        t->messageRoot.isMessageRoot = true;
        return t;
    }();
    return *tree;
}

void CollectThread(const Window* w, std::thread::id thread, std::vector<HWND>& out)
{
    // The walk also goes down through windows of other threads, since a child may belong to
    // another thread than its parent.
    for (const Window* c : w->children)
    {
        if (c->thread == thread)
            out.push_back(c->hwnd);
        CollectThread(c, thread, out);
    }
}

void CollectAll(Window* w, std::vector<Window*>& out)
{
    for (Window* c : w->children)
    {
        out.push_back(c);
        CollectAll(c, out);
    }
}

// The pixels of a window (with its region) in its top-level surface.
raster::Region AreaInSurface(const Window* w, bool clientOnly)
{
    // The surface begins at the top-level window's corner, frame included. The client rectangle
    // and the window region are both in window coordinates, so this one offset carries either of
    // them into the surface.
    const POINT off = OffsetInTopLevel(w);
    const raster::Rect whole(off.x, off.y, off.x + w->Width(), off.y + w->Height());
    raster::Region r(clientOnly ? ToRect(w->client).Offset(off.x, off.y).Intersect(whole) : whole);
    if (w->hasRegion)
    {
        if (auto shaped = w->region.Offsetted(off.x, off.y))
            r &= *shaped;
        else
            r.Clear();
    }
    return r;
}

// Counts the windows taken out of the tree: a kept look-up is good while it stays the same.
std::atomic<uint64_t>& Removals()
{
    static std::atomic<uint64_t> removals{1};
    return removals;
}

} // namespace

std::recursive_mutex& Lock()
{
    return T().lock;
}

Window* Get(HWND hwnd, bool setError)
{
    const auto value = reinterpret_cast<uintptr_t>(hwnd);
    // The table's keys have 32 bits: without the upper limit a 64-bit value such as 0x100000005
    // would be cut to 5 and could find another window. Null is turned away here too, or it would
    // match an unused slot of kept, whose handle is null.
    if (value != 0 && value <= 0xFFFFFFFFu)
    {
        // A thread asks for the same few windows over and over (a control and its parent while
        // messages go back and forth): its last two answers are kept until any window goes.
        struct Kept
        {
            HWND hwnd = nullptr;
            Window* window = nullptr;
        };
        thread_local Kept kept[2];
        thread_local uint64_t keptGeneration = 0;
        const uint64_t generation = Removals().load(std::memory_order_acquire);
        if (generation != keptGeneration)
        {
            kept[0] = kept[1] = Kept{};
            keptGeneration = generation;
        }
        if (kept[0].hwnd == hwnd)
            return kept[0].window;
        if (kept[1].hwnd == hwnd)
        {
            // The latest answer moves to the front, so a miss pushes out the older one. Asking for
            // A, B, A leaves A, B; asking for C then leaves C, A.
            std::swap(kept[0], kept[1]);
            return kept[0].window;
        }
        Tree& t = T();
        if (t.desktop.hwnd == hwnd && hwnd)
            return &t.desktop;
        auto it = t.windows.find(static_cast<uint32_t>(value));
        if (it != t.windows.end())
        {
            kept[1] = kept[0];
            kept[0] = Kept{hwnd, it->second.get()};
            return kept[0].window;
        }
    }
    if (setError)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

Window* Desktop()
{
    return &T().desktop;
}

Window* MessageRoot()
{
    return &T().messageRoot;
}

void AddWindow(std::shared_ptr<Window> w)
{
    // The key is read before the next line moves w away.
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w->hwnd));
    T().windows[value] = std::move(w);
}

std::shared_ptr<Window> RemoveWindow(HWND hwnd)
{
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
    auto it = T().windows.find(value);
    if (it == T().windows.end())
        return nullptr;
    // Makes each thread drop its kept pointers at its next Get, so none outlives the window. The
    // pointer returned below keeps the object alive while the caller unlinks it.
    Removals().fetch_add(1, std::memory_order_acq_rel);
    std::shared_ptr<Window> w = std::move(it->second);
    T().windows.erase(it);
    return w;
}

std::vector<Window*> AllWindows()
{
    std::vector<Window*> out;
    CollectAll(Desktop(), out);
    CollectAll(MessageRoot(), out);
    return out;
}

std::vector<HWND> ThreadWindows(std::thread::id thread)
{
    std::vector<HWND> out;
    CollectThread(Desktop(), thread, out);
    CollectThread(MessageRoot(), thread, out);
    return out;
}

POINT WindowOrigin(const Window* w)
{
    if (!w || w->isDesktop || w->isMessageRoot)
        return POINT{0, 0};
    if (w->IsTopLevel())
        return POINT{w->rect.left, w->rect.top};
    // Recurses through ClientOrigin up to the top-level window. With that window at (100, 50), its
    // client area at (4, 23) and a child at (10, 10), the child's origin is (114, 83).
    const POINT p = ClientOrigin(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOrigin(const Window* w)
{
    if (!w || w->isDesktop || w->isMessageRoot)
    {
        if (w && w->isDesktop)
            return POINT{w->rect.left, w->rect.top};
        return POINT{0, 0};
    }
    const POINT p = WindowOrigin(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

Window* TopLevelOf(Window* w)
{
    while (w && w->parent && !w->IsTopLevel())
        w = w->parent;
    // Null for the two roots and for a window whose parent chain reaches neither.
    return w && w->IsTopLevel() ? w : nullptr;
}

POINT OffsetInTopLevel(const Window* w)
{
    POINT off{0, 0};
    while (w && !w->IsTopLevel() && w->parent)
    {
        // Adds the same steps as WindowOrigin but leaves out the top-level window's screen
        // position: the child in the example there lies at (14, 33).
        off.x += w->rect.left + w->parent->client.left;
        off.y += w->rect.top + w->parent->client.top;
        w = w->parent;
    }
    return off;
}

bool IsVisibleChain(const Window* w)
{
    for (; w; w = w->parent)
    {
        if (w->isDesktop || w->isMessageRoot)
            return true;
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    // The chain ended without reaching a root, so a window not linked into the tree counts as
    // hidden.
    return false;
}

bool IsAncestor(const Window* ancestor, const Window* w)
{
    // Starts at the parent, so a window is not its own ancestor.
    for (const Window* p = w ? w->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

raster::Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren, bool clipSiblings)
{
    if (!w || w->isDesktop || w->isMessageRoot || !IsVisibleChain(w))
        return {};
    const Window* top = w;
    while (top && !top->IsTopLevel())
        top = top->parent;
    if (!top || !top->surface)
        return {};
    raster::Region r = AreaInSurface(w, clientOnly);
    const Window* c = w;
    // Cuts the area at each level up to the top-level window and stops there: other top-level
    // windows have surfaces of their own and take nothing away. The search for top above has
    // proved that each window on the way has a parent.
    while (!c->IsTopLevel())
    {
        const Window* p = c->parent;
        r &= AreaInSurface(p, true);
        // The clipSiblings argument speaks for w alone; its ancestors go by their own style. A w
        // with WS_CLIPSIBLINGS is clipped even when the argument is false.
        if ((c == w && clipSiblings) || (c->style & WS_CLIPSIBLINGS))
        {
            for (const Window* s : p->children)
            {
                // Children are listed front to back, so those before c lie above it and the rest
                // cannot cover it.
                if (s == c)
                    break;
                if (s->style & WS_VISIBLE)
                    r -= AreaInSurface(s, false);
            }
        }
        c = p;
    }
    if (clipChildren)
    {
        // A child shows only inside its parent's client area: the frame and scroll bars beside
        // it stay the parent's to draw even where the child's rectangle reaches under them.
        const raster::Region client = AreaInSurface(w, true);
        for (const Window* ch : w->children)
            if (ch->style & WS_VISIBLE)
                r -= AreaInSurface(ch, false).Intersect(client);
    }
    // The surface can differ in size from the window, so the result is held to pixels that exist.
    return r.Intersect(raster::Rect(0, 0, top->surface->width, top->surface->height));
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        // The inner block releases this guard before the procedure runs; only the copied pointer
        // is used after it.
        Guard guard(Lock());
        if (Window* w = Get(hwnd, false))
            proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

bool NameEquals(const std::string& a, LPCSTR b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // Folds only A to Z, whatever the locale; other bytes must match exactly.
    for (size_t i = 0; i < n; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace win32::wnd
