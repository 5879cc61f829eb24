#include "Picture.h"

#include "ActnPictureChanged.h"
#include "ExifTags.h"
#include "GEx.h"
#include "JPXRecord.h"
#include "ModalSession.h"
#include "Object.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "ReplaceOwned.h"
#include "Selection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace BV
{

namespace
{

const int kBackgroundNameId = 49567;

// The living pictures by stream reference. Pictures may be made on more than one thread (the
// preview thread copies them), so the registry is locked.
std::mutex s_refLock;
std::unordered_map<uint32_t, Picture*> s_refs;
uint32_t s_lastRef = 0;

uint32_t RegisterPicture(Picture* picture)
{
    std::lock_guard<std::mutex> lock(s_refLock);
    do
        ++s_lastRef;
    while (s_lastRef == 0 || s_refs.count(s_lastRef));
    s_refs[s_lastRef] = picture;
    return s_lastRef;
}

void UnregisterPicture(uint32_t ref)
{
    std::lock_guard<std::mutex> lock(s_refLock);
    s_refs.erase(ref);
}

} // namespace

Picture::Picture(const GPoint& size) : m_streamRef(RegisterPicture(this))
{
    try
    {
        m_selection = std::make_unique<Selection>(size);
        auto background = std::make_unique<Object>(GPoint(0, 0), size, this);
        m_background = background.get();
        m_layers.push_back(std::move(background));
    }
    catch (...)
    {
        // A picture that was never made must not be found by its reference.
        UnregisterPicture(m_streamRef);
        throw GExNoMemory();
    }
    m_background->SetName(LoadRStrGString(kBackgroundNameId));
}

Picture::Picture(const Picture& other)
    : m_fileName(other.m_fileName), m_modified(other.m_modified), m_resolutionX(other.m_resolutionX),
      m_resolutionY(other.m_resolutionY), m_formatId(other.m_formatId), m_undoSettings(other.m_undoSettings),
      m_undoSteps(other.m_undoSteps), m_undoBytes(other.m_undoBytes), m_streamRef(RegisterPicture(this))
{
    try
    {
        m_selection = std::make_unique<Selection>(*other.m_selection);
        m_layers.reserve(other.m_layers.size());
        for (const auto& layer : other.m_layers)
        {
            std::unique_ptr<Layer> clone(layer->Clone());
            if (!clone)
                throw GExNoMemory();
            clone->SetPicture(this);
            m_layers.push_back(std::move(clone));
        }
    }
    catch (...)
    {
        // A picture that was never made must not be found by its reference.
        UnregisterPicture(m_streamRef);
        throw GExNoMemory();
    }
    m_background = m_layers.empty() ? nullptr : m_layers[0];
}

Picture::~Picture()
{
    // Layer records written from here on must not find a picture that is going away.
    UnregisterPicture(m_streamRef);

    // The sessions may still look at the picture while they go, so they go first.
    EndModalSessions();

    // Nobody is told of what the going layers do; the layers go before the selection they may
    // still look at.
    m_currentLayerCallback.reset();
    m_pictureChangedCallback.reset();
    m_jpx.reset();

    m_closing = true;
    m_currentObject = nullptr;
    m_background = nullptr;
    OwnedLayers going;
    going.swap(m_layers);
    going.Clear();
}

Picture* Picture::Clone() const
{
    try
    {
        return new Picture(*this);
    }
    catch (...)
    {
        return nullptr;
    }
}

Picture* Picture::FromStreamRef(uint32_t ref)
{
    std::lock_guard<std::mutex> lock(s_refLock);
    auto it = s_refs.find(ref);
    return it == s_refs.end() ? nullptr : it->second;
}

GString Picture::GetName() const
{
    return m_fileName;
}

// ---- Size and attributes

GPoint Picture::GetSize() const
{
    if (m_closing || !m_background)
        return GPoint(1, 1);
    return m_background->GetSize();
}

GRect Picture::GetRect() const
{
    if (m_closing || !m_background)
        return GRect(0, 0, 1, 1);
    return m_background->GetRect();
}

void Picture::SetResolution(double x, double y)
{
    m_resolutionX = x;
    m_resolutionY = y;
}

void Picture::SetExifTags(ExifTags* tags)
{
    ReplaceOwned(m_exifTags, tags);
}

void Picture::SetJPX(JPXRecord* jpx)
{
    ReplaceOwned(m_jpx, jpx);
}

// ---- Layers

Layer* Picture::GetLayer(int index) const
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return m_layers[index];
}

Layer* Picture::GetObject(int index) const
{
    return index == 0 ? nullptr : GetLayer(index);
}

int Picture::IndexOfLayer(const Layer* layer) const
{
    if (!layer)
        return 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (m_layers[i] == layer)
            return i;
    return -1;
}

bool Picture::InsertLayer(Layer* layer, int index)
{
    // Index 0 would push the background up among the objects; a layer held twice would be
    // deleted twice.
    if (!layer || index == 0 || IndexOfLayer(layer) >= 0)
        return false;
    // Room first: once held, the layer must not be lost to a failed insertion.
    m_layers.reserve(m_layers.size() + 1);
    layer->SetPicture(this);
    if (index > 0 && index <= GetLayerCount())
        m_layers.Insert(index, std::unique_ptr<Layer>(layer));
    else
        m_layers.push_back(std::unique_ptr<Layer>(layer));
    NotifyPictureChanged(false);
    return true;
}

bool Picture::RemoveLayerAt(int index, bool deleteLayer)
{
    // The background is never removed: the picture would lose its size and its layer 0.
    if (index < 1 || index >= GetLayerCount())
        return false;
    if (index == GetCurrentLayerIndex())
        SetCurrentLayer(0);
    std::unique_ptr<Layer> layer = m_layers.Take(index);
    if (!deleteLayer)
        (void)layer.release(); // the caller takes it over
    NotifyPictureChanged(false);
    return true;
}

bool Picture::RemoveLayer(Layer* layer, bool deleteLayer)
{
    // By this picture's own index: the layer's owner could be another picture.
    return layer && RemoveLayerAt(IndexOfLayer(layer), deleteLayer);
}

GString Picture::MakeUniqueLayerName(const GString& base) const
{
    const GString prefix = base + " ";
    const auto nameWith = [&prefix](int64_t n) { return prefix + GString(static_cast<int>(n)); };
    const auto isTaken = [this](const GString& name)
    {
        for (const auto& layer : m_layers)
            if (layer && layer->GetName() == name)
                return true;
        return false;
    };

    // One more than the number of the last matching layer in stack order.
    int64_t n = 1;
    for (const auto& layer : m_layers)
    {
        if (!layer)
            continue;
        const GStringVector parts = layer->GetName().Split(prefix);
        if (parts.size() == 2 && parts[0].IsEmpty())
        {
            // A text that is no number reads as 0.
            int number = 0;
            if (!parts[1].ToInt(number))
                number = 0;
            n = int64_t(number) + 1;
        }
    }
    if (n <= INT_MAX && !isTaken(nameWith(n)))
        return nameWith(n);

    // That name exists (or the number would not fit): the next free number up, else the
    // smallest free one, which is at most the layer count + 1.
    for (int64_t k = n + 1; k <= INT_MAX && k <= n + GetLayerCount(); ++k)
        if (!isTaken(nameWith(k)))
            return nameWith(k);
    for (int64_t k = 1;; ++k)
        if (!isTaken(nameWith(k)))
            return nameWith(k);
}

// ---- Current layer

bool Picture::SetCurrentLayer(int index)
{
    if (index < 0 || index >= GetLayerCount())
        return false;
    const bool changes = m_currentObject ? GetCurrentLayerIndex() != index : index > 0;
    if (changes)
    {
        m_currentObject = index > 0 ? GetLayer(index) : nullptr;
        NotifyCurrentLayerChanged();
    }
    return true;
}

Layer* Picture::GetCurrentLayer() const
{
    return m_currentObject ? m_currentObject : m_background;
}

int Picture::GetCurrentLayerIndex() const
{
    return m_currentObject ? m_currentObject->GetIndex() : 0;
}

// ---- Hit tests and colour sampling

Layer* Picture::FindObjectAt(const GPoint& point) const
{
    if (GetLayerCount() < 2)
        return nullptr;
    for (int i = GetLayerCount() - 1; i >= 1; --i)
    {
        const Layer* layer = m_layers[i];
        if (!layer || !layer->IsVisible() || !layer->GetRect().Contains(point))
            continue;
        if (layer->GetPixels()->GetAlphaAt(point - layer->GetPosition()) != 0)
            return m_layers[i];
    }
    if (m_currentObject && m_background && !m_background->IsVisible())
        return m_currentObject;
    return nullptr;
}

int Picture::GetObjectIndexAt(const GPoint& point) const
{
    const Layer* layer = FindObjectAt(point);
    return layer ? layer->GetIndex() : 0;
}

LayerVector Picture::GetLayersAt(const GPoint& point) const
{
    LayerVector layers;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        Layer* layer = m_layers[i];
        if (layer && layer->IsVisible() && layer->GetRect().Contains(point))
            layers.push_back(layer);
    }
    return layers;
}

GColor Picture::GetColorAt(const GPoint& point, bool backgroundOnly) const
{
    const Layer* layer = backgroundOnly ? nullptr : FindObjectAt(point);
    if (!layer)
        layer = m_background;
    return layer->GetColorAt(point - layer->GetPosition());
}

GColor Picture::GetAverageColor(const GRect& rect, bool backgroundOnly) const
{
    const Layer* layer = backgroundOnly ? nullptr : FindObjectAt(rect.GetTopLeft());
    if (!layer)
        layer = m_background;
    return layer->GetAverageColor(rect.Normalized() - layer->GetPosition());
}

// ---- Selection

bool Picture::HasSelection() const
{
    return !m_selection->IsEmpty();
}

bool Picture::TakeSelectionSnapshot()
{
    std::unique_ptr<Selection> copy = KeepSelection();
    if (!copy)
        return false;
    m_selectionSnapshot = std::move(copy);
    return true;
}

void Picture::DropSelectionSnapshot()
{
    m_selectionSnapshot.reset();
}

// ---- Changes and callbacks

void Picture::NotifyChange(PictureAction* action)
{
    if (action)
        for (ModalSession* session : m_modalSessions)
            session->OnPictureChange(*action);
    if (m_pictureChangedCallback)
        m_pictureChangedCallback->Invoke(this, action);
}

void Picture::NotifyPictureChanged(bool sizeChanged)
{
    ActnPictureChanged action(this, sizeChanged);
    NotifyChange(&action);
}

void Picture::NotifyCurrentLayerChanged()
{
    if (m_currentLayerCallback)
        m_currentLayerCallback->Invoke(this);
}

void Picture::SetCurrentLayerCallback(CurrentLayerCallback* callback)
{
    ReplaceOwned(m_currentLayerCallback, callback);
}

void Picture::SetPictureChangedCallback(PictureChangedCallback* callback)
{
    ReplaceOwned(m_pictureChangedCallback, callback);
}

} // namespace BV
