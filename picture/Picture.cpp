#include "Picture.h"

#include "ActnPictureChanged.h"
#include "ExifTags.h"
#include "GEx.h"
#include "GStream.h"
#include "JPX.h"
#include "ModalSession.h"
#include "Object.h"
#include "PictureView.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "Selection.h"

#include <algorithm>
#include <climits>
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

bool PutLE32(GStream& stream, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return stream.Write(b, 4) == 4;
}

bool GetLE32(GStream& stream, int32_t& v)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                             uint32_t(b[3]) << 24);
    return true;
}

void DeleteLayers(LayerVector& layers)
{
    for (Layer* layer : layers)
        delete layer;
    layers.clear();
}

// Deletes its layers unless released: layers read aside until they replace the picture's own.
class LayerVectorGuard
{
  public:
    ~LayerVectorGuard() { DeleteLayers(layers); }
    LayerVector layers;
};

} // namespace

Picture::Picture(const GPoint& size) : m_streamRef(RegisterPicture(this))
{
    Object* background = nullptr;
    try
    {
        m_selection = new Selection(size);
        m_view = new PictureView();
        background = new Object(GPoint(0, 0), size, this);
        m_layers.push_back(background);
    }
    catch (...)
    {
        delete background;
        delete m_view;
        delete m_selection;
        UnregisterPicture(m_streamRef);
        throw GExNoMemory();
    }
    background->SetName(LoadRStrGString(kBackgroundNameId));
    m_background = background;
}

Picture::Picture(const Picture& other)
    : m_fileName(other.m_fileName), m_modified(other.m_modified), m_resolutionX(other.m_resolutionX),
      m_resolutionY(other.m_resolutionY), m_formatId(other.m_formatId), m_undoSettings(other.m_undoSettings),
      m_undoSteps(other.m_undoSteps), m_undoBytes(other.m_undoBytes), m_streamRef(RegisterPicture(this))
{
    try
    {
        m_selection = new Selection(*other.m_selection);
        m_view = new PictureView();
        m_layers.reserve(other.m_layers.size());
        for (const Layer* layer : other.m_layers)
        {
            Layer* clone = layer->Clone();
            if (!clone)
                throw GExNoMemory();
            clone->SetPicture(this);
            m_layers.push_back(clone);
        }
    }
    catch (...)
    {
        DeleteLayers(m_layers);
        delete m_view;
        delete m_selection;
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
    while (!m_modalSessions.empty())
    {
        ModalSession* session = m_modalSessions.back();
        m_modalSessions.pop_back();
        delete session;
    }

    delete m_currentLayerCallback;
    m_currentLayerCallback = nullptr;
    delete m_pictureChangedCallback;
    m_pictureChangedCallback = nullptr;
    delete m_view;
    m_view = nullptr;
    delete m_jpx;
    m_jpx = nullptr;

    m_closing = true;
    m_currentObject = nullptr;
    for (Layer*& layer : m_layers)
    {
        delete layer;
        layer = nullptr;
    }
    m_layers.clear();
    m_background = nullptr;

    delete m_exifTags;
    m_exifTags = nullptr;
    delete m_selectionSnapshot;
    m_selectionSnapshot = nullptr;
    delete m_selection;
    m_selection = nullptr;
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
    if (tags != m_exifTags)
        delete m_exifTags;
    m_exifTags = tags;
}

void Picture::SetJPX(JPX* jpx)
{
    if (jpx != m_jpx)
        delete m_jpx;
    m_jpx = jpx;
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
    layer->SetPicture(this);
    if (index > 0 && index <= GetLayerCount())
        m_layers.insert(m_layers.begin() + index, layer);
    else
        m_layers.push_back(layer);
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
    Layer* layer = m_layers[index];
    m_layers.erase(std::find(m_layers.begin(), m_layers.end(), layer));
    if (deleteLayer)
        delete layer;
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
        for (const Layer* layer : m_layers)
            if (layer && layer->GetName() == name)
                return true;
        return false;
    };

    // One more than the number of the last matching layer in stack order.
    int64_t n = 1;
    for (const Layer* layer : m_layers)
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
    Selection* copy = nullptr;
    try
    {
        copy = new Selection(*m_selection);
    }
    catch (...)
    {
        return false;
    }
    delete m_selectionSnapshot;
    m_selectionSnapshot = copy;
    return true;
}

void Picture::DropSelectionSnapshot()
{
    delete m_selectionSnapshot;
    m_selectionSnapshot = nullptr;
}

// ---- Changes and callbacks

void Picture::NotifyChange(PictureAction* action)
{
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
    if (callback != m_currentLayerCallback)
        delete m_currentLayerCallback;
    m_currentLayerCallback = callback;
}

void Picture::SetPictureChangedCallback(PictureChangedCallback* callback)
{
    if (callback != m_pictureChangedCallback)
        delete m_pictureChangedCallback;
    m_pictureChangedCallback = callback;
}

// ---- Picture state stream

bool Picture::Write(GStream& stream) const
{
    if (!PutLE32(stream, GetLayerCount()) || !PutLE32(stream, GetCurrentLayerIndex()) ||
        stream.PutByte(m_modified ? 1 : 0) == -1 || !m_selection->Write(stream))
        return false;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (!WriteLayer(stream, i))
            return false;
    return stream.IsOk();
}

bool Picture::Read(GStream& stream)
{
    // Everything is read aside first and replaces the picture's state only when the whole
    // stream came through: a picture is never left without its background.
    int32_t count = 0, current = 0;
    if (!GetLE32(stream, count) || !GetLE32(stream, current) || count < 1)
        return false;
    const int modified = stream.GetByte();
    if (modified != 0 && modified != 1)
        return false;
    std::unique_ptr<Selection> selection;
    try
    {
        bool ok = false;
        selection.reset(new Selection(stream, &ok));
        if (!ok)
            return false;
    }
    catch (...)
    {
        return false;
    }

    // The count is not trusted for anything but the loop: a damaged one ends at the stream's end.
    LayerVectorGuard read;
    for (int32_t i = 0; i < count; ++i)
    {
        Layer* layer = ReadLayer(stream);
        if (!layer)
            return false;
        try
        {
            read.layers.push_back(layer);
        }
        catch (...)
        {
            delete layer;
            return false;
        }
    }
    // The selection has the picture's size, the background's.
    if (!stream.IsOk() || selection->GetSize() != read.layers[0]->GetSize())
        return false;
    // The one step that can fail without memory comes first, while nothing has changed yet.
    if (!m_selection->Assign(*selection))
        return false;
    m_selection->SetBoundingRect(selection->GetBoundingRect());

    LayerVectorGuard old;
    old.layers.swap(m_layers);
    m_layers.swap(read.layers);
    for (Layer* layer : m_layers)
        layer->SetPicture(this);
    m_background = m_layers[0];
    m_currentObject = current >= 1 && current < count ? m_layers[current] : nullptr;
    m_modified = modified != 0;
    return true;
}

bool Picture::WriteLayer(GStream& stream, int index) const
{
    const Layer* layer = GetLayer(index);
    return layer && stream.PutByte(layer->GetKind()) != -1 && layer->Write(stream);
}

Layer* Picture::NewLayerOfKind(int kind)
{
    try
    {
        switch (kind)
        {
        case Layer::KindObject:
            return new Object();
        default:
            return nullptr;
        }
    }
    catch (...)
    {
        return nullptr;
    }
}

Layer* Picture::ReadLayer(GStream& stream)
{
    std::unique_ptr<Layer> layer(NewLayerOfKind(stream.GetByte()));
    if (!layer || !layer->Read(stream))
        return nullptr;
    return layer.release();
}

// ---- Pixel backup

bool Picture::BackupPixels(GStream& stream) const
{
    if (!GetSize().WriteBE(stream))
        return false;
    const GPoint selectionSize = m_selection->GetSize();
    if (!WriteSelectionRect(stream, GRect::FromSize(selectionSize), false))
        return false;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        const Layer* layer = m_layers[i];
        if (!layer->GetSize().WriteBE(stream) || !WriteLayerRect(stream, i, layer->GetRect(), false))
            return false;
    }
    return stream.IsOk();
}

bool Picture::HoldsPixelBackup(GStream& stream) const
{
    // Walks the parts by their sizes without reading pixels, so a short or foreign backup is
    // found out before the first layer is resized.
    const int start = stream.Tell();
    if (start < 0)
        return false;
    const auto sizeAt = [&stream](int64_t pos, GPoint& size)
    {
        return pos <= INT_MAX && stream.Seek(static_cast<int>(pos), GStream::SeekStart) &&
               size.ReadBE(stream) && size.x >= 1 && size.y >= 1;
    };
    GPoint size;
    if (!sizeAt(start, size))
        return false;
    const GPoint pictureSize = size;
    int64_t pos = int64_t(start) + 8 + 16 + int64_t(size.x) * size.y;
    GPoint layerSize;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        if (!sizeAt(pos, layerSize) || PixMap::ByteSizeFor(layerSize, 32) < 0)
            return false;
        pos += 8 + int64_t(layerSize.x) * layerSize.y * 4;
    }
    // The background gives the picture its size, which the selection has too.
    if (layerSize != pictureSize || !stream.Seek(0, GStream::SeekEnd))
        return false;
    const int end = stream.Tell();
    return end >= 0 && pos <= end;
}

bool Picture::RestorePixels(GStream& stream)
{
    const int start = stream.Tell();
    const bool whole = HoldsPixelBackup(stream);
    if (start < 0 || !stream.Seek(start, GStream::SeekStart) || !whole)
        return false;

    GPoint size;
    if (!size.ReadBE(stream) || !m_selection->SetSize(size) ||
        !ReadSelectionRect(stream, GRect::FromSize(size)))
        return false;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        Layer* layer = m_layers[i];
        GPoint layerSize;
        if (!layerSize.ReadBE(stream) || !layer->SetSize(layerSize) ||
            !ReadLayerRect(stream, i, layer->GetRect()))
            return false;
    }
    return stream.IsOk();
}

bool Picture::WriteLayerRect(GStream& stream, int index, const GRect& rect, bool preEffect) const
{
    const Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    const PixMapARGB32* pixels = layer->GetPixels(preEffect);
    return pixels && pixels->WriteRect(stream, rect - layer->GetPosition()) && stream.IsOk();
}

bool Picture::ReadLayerRect(GStream& stream, int index, const GRect& rect)
{
    Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    return layer->GetPixels()->ReadRect(stream, rect - layer->GetPosition()) && stream.IsOk();
}

bool Picture::WriteSelectionRect(GStream& stream, const GRect& rect, bool snapshot) const
{
    const Selection* selection = GetSelection(snapshot);
    return selection && ClipRect(selection->GetBoundingRect()).Write(stream) &&
           selection->WriteRect(stream, rect) && stream.IsOk();
}

bool Picture::ReadSelectionRect(GStream& stream, const GRect& rect)
{
    ClipRect bounds;
    if (!bounds.Read(stream))
        return false;
    if (!m_selection->ReadRect(stream, rect) || !stream.IsOk())
    {
        // Some rows may have come in: the bounds must still describe the bytes.
        m_selection->UpdateBounds();
        return false;
    }
    // Kept inside the mask, so code that walks the bounds never leaves it.
    const GPoint size = m_selection->GetSize();
    GRect inside(std::clamp(bounds.left, 0, size.x), std::clamp(bounds.top, 0, size.y),
                 std::clamp(bounds.right, 0, size.x), std::clamp(bounds.bottom, 0, size.y));
    inside.right = std::max(inside.right, inside.left);
    inside.bottom = std::max(inside.bottom, inside.top);
    m_selection->SetBoundingRect(inside);
    return true;
}

} // namespace BV
