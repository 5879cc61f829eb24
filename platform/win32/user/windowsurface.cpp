#include "windowsurface.h"

#include "raster/SurfaceOps.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace win32::wnd
{

namespace
{

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The memory of the last few surfaces that went, kept for the next ones: dialogs, menus and
// message boxes come and go at about the same sizes, and fresh memory costs a page fault for
// every 4 KiB of it.
class SpareMemory
{
  public:
    static SpareMemory& Get()
    {
        static SpareMemory spare;
        return spare;
    }
    // Memory for at least `pixels` pixels, or an empty vector.
    std::vector<uint32_t> Take(size_t pixels)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto at = m_kept.begin(); at != m_kept.end(); ++at)
            if (at->capacity() >= pixels && at->capacity() <= pixels * 2)
            {
                std::vector<uint32_t> store = std::move(*at);
                m_kept.erase(at);
                return store;
            }
        return {};
    }
    void Give(std::vector<uint32_t>&& store)
    {
        if (store.capacity() == 0 || store.capacity() > kLargest)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kept.size() == kCount)
            m_kept.erase(m_kept.begin());
        m_kept.push_back(std::move(store));
    }

  private:
    static constexpr size_t kCount = 4;
    static constexpr size_t kLargest = 4096u * 2160u; // a whole 4K screen at most
    std::mutex m_mutex;
    std::vector<std::vector<uint32_t>> m_kept;
};

} // namespace

WindowSurface::WindowSurface(display::NativeId native) : m_native(native) {}

WindowSurface::~WindowSurface()
{
    if (m_own)
        SpareMemory::Get().Give(m_own->Release());
}

void WindowSurface::Resize(int w, int h)
{
    w = std::max(0, w);
    h = std::max(0, h);
    std::unique_ptr<display::SurfaceMemory> driverMemory;
    std::unique_ptr<raster::OwnedSurface> own;
    raster::Surface next;
    if (m_native && w > 0 && h > 0)
        driverMemory = display::GetDriver().AllocSurface(m_native, w, h);
    if (driverMemory)
    {
        next = driverMemory->Pixels();
        raster::FillRect(next, raster::Rect(0, 0, w, h), kOpaqueBlack);
    }
    else
    {
        own = std::make_unique<raster::OwnedSurface>();
        own->Adopt(SpareMemory::Get().Take(static_cast<size_t>(w) * static_cast<size_t>(h)), w, h,
                   kOpaqueBlack);
        next = *own;
    }
    // The old memory is still there: what was drawn is kept where it fits, and the parts that
    // stay valid need no painting.
    raster::CopyRect(next, 0, 0, *this, raster::Rect(0, 0, width, height));
    raster::Surface::operator=(next);
    m_driverMemory = std::move(driverMemory);
    if (m_own)
        SpareMemory::Get().Give(m_own->Release());
    m_own = std::move(own);
}

} // namespace win32::wnd
