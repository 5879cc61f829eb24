/*
 * Loads a library at run time, gets a bridge object from it and forwards JPX requests to that
 * object. The constructor reports success through ok, and the destructor detaches the listener,
 * deletes the bridge and unloads the library in that order. ApplyJpx asks for the size first,
 * prepares new pixels and a selection if it differs, has the library fill the pixels, and only
 * then swaps the new parts into the picture.
 */
#include "Bridge.h"

#include "GFileName.h"
#include "GStreamReader.h"
#include "Layer.h"
#include "LayerDeformation.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "Selection.h"
#include "module.h"

#include <cstdlib>
#include <memory>

namespace
{
Bridge* s_instance = nullptr;
}

Bridge::Bridge(bool& ok, const char* library)
{
    ok = false;
    // The platform resolves the name to the library in the program's own folder only.
    m_library = LoadLibraryA(library);
    if (!m_library)
        return;
    auto instantiate =
        reinterpret_cast<InstantiateBridgeProc>(GetProcAddress(m_library, "InstantiateBridge"));
    // An early return keeps what was obtained so far; the destructor releases it.
    if (!instantiate)
        return;
    if (!instantiate(&m_bridge) || !m_bridge)
        return;
    if (!m_bridge->AttachListener(this))
        return;
    ok = true;
    // A bridge registers only while no other is registered, and m_isInstance keeps the others from
    // clearing the pointer when they are destroyed.
    if (!s_instance)
    {
        s_instance = this;
        m_isInstance = true;
    }
}

Bridge::~Bridge()
{
    if (m_isInstance)
        s_instance = nullptr;
    if (!m_library)
        return;
    if (m_bridge)
    {
        m_bridge->DetachListener(this);
        // The function lives in the library, so it has to run before FreeLibrary.
        if (auto remove = reinterpret_cast<DeleteBridgeProc>(GetProcAddress(m_library, "DeleteBridge")))
            remove(m_bridge);
        m_bridge = nullptr;
    }
    FreeLibrary(m_library);
}

Bridge* Bridge::GetInstance()
{
    return s_instance;
}

void* Bridge::Allocate(int32_t size)
{
    // Blocks come from malloc and have to go back through Free; a size of zero or less gives null,
    // which std::free accepts.
    return size > 0 ? std::malloc(size_t(size)) : nullptr;
}

void Bridge::Free(void* block, int32_t)
{
    std::free(block);
}

bool Bridge::HasJpxInfo(const GFileName& fileName, bool& flag)
{
    if (!m_bridge)
        return false;
    // The bridge works on an int32_t copy, so flag stays as it was when the call fails.
    int32_t value = flag ? 1 : 0;
    if (!m_bridge->HasJpxInfo(fileName.GetData(), &value))
        return false;
    flag = value != 0;
    return true;
}

bool Bridge::GetJpxSize(const GFileName& fileName, GPoint& size)
{
    if (!m_bridge)
        return false;
    int32_t width = size.x, height = size.y;
    if (!m_bridge->GetJpxSize(fileName.GetData(), &width, &height))
        return false;
    // Set before the area is tested, so size can change even when false is returned; ApplyJpx
    // therefore passes a copy. The area is computed in 64 bits, as 65536 x 65536 does not fit in
    // 32.
    size = GPoint(width, height);
    return int64_t(width) * height > 0;
}

// The return value is true on every path; applied is what tells whether the library's pixels were
// taken over.
bool Bridge::ApplyJpx(const GFileName& fileName, unsigned char flag, BV::Picture* picture, bool* applied)
{
    if (applied)
        *applied = false;
    if (!m_bridge || !picture)
        return true;
    BV::Layer* background = picture->GetLayer(0);
    if (!background)
        return true;
    const GPoint size = picture->GetSize();
    GPoint answer = size;
    // Only a size the program would accept from a file: two negatives make a positive product,
    // and a product must not wrap.
    if (!GetJpxSize(fileName, answer) || !IsSanePictureSize(answer.x, answer.y))
        return true;
    PixMapARGB32* source = background->GetPixels();
    std::unique_ptr<PixMapARGB32> result;
    std::unique_ptr<Selection> selection;
    if (answer != size)
    {
        try
        {
            result = std::make_unique<PixMapARGB32>(answer);
            if (!result->GetBits())
                return true;
            // The selection always has the picture's size; prepared before anything changes.
            if (Selection* current = picture->GetSelection())
            {
                selection.reset(current->Clone());
                if (!selection->ResizeCanvas(answer, 0, 0))
                    return true;
                selection->UpdateBounds();
            }
        }
        catch (...)
        {
            // Nothing in the picture has changed yet, so a failed allocation leaves it whole and
            // applied false.
            return true;
        }
    }
    // With an unchanged size there is no new pixmap, and the library reads and writes the same
    // layer bits.
    PixMapARGB32* target = result ? result.get() : source;
    if (!m_bridge->ApplyJpx(fileName.GetData(), flag, size.x, size.y, source->GetBits(), answer.x, answer.y,
                            target->GetBits()))
        return true;
    if (result)
    {
        // The layer takes over the new pixels and hands back the old ones for deletion; source
        // must not be used after this.
        delete background->ReplacePixels(result.release());
        // Made after the pixels are replaced, so that the layer is asked for its rectangle in its
        // new state.
        LayerDeformation identity;
        identity.Init(background->GetRect());
        background->SetDeformation(identity);
        if (selection)
        {
            Selection* current = picture->GetSelection();
            // Swapping contents keeps the picture's own Selection object in place; the old
            // contents go with the local one.
            current->Swap(*selection);
            current->UpdateBounds();
        }
    }
    if (applied)
        *applied = true;
    return true;
}
