#include "Picture.h"

#include "ActnPictureChanged.h"
#include "DefaultModalSession.h"
#include "ExifTags.h"
#include "GEx.h"
#include "GStream.h"
#include "GTmpWaitCursor.h"
#include "JPX.h"
#include "LayerBrush.h"
#include "LayerDeformation.h"
#include "MagicWandParams.h"
#include "ModalSession.h"
#include "Object.h"
#include "PicOpClearSelection.h"
#include "PicOpDrawLine.h"
#include "PicOpMoveObject.h"
#include "PicOpObjectDeformation.h"
#include "PicOpSelectionRectangle.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "OwnedLayers.h"
#include "ProgressListener.h"
#include "ReplaceOwned.h"
#include "RStr.h"
#include "Selection.h"
#include "StreamLE32.h"
#include "TextObject.h"
#include "TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <unordered_map>

namespace BV
{

namespace
{

const int kBackgroundNameId = 49567;
const int kShadowNameId = 49983;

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

// p + (dx, dy), cut to the int range: objects may lie far outside the picture.
GPoint Offset(const GPoint& p, int64_t dx, int64_t dy)
{
    return GPoint(static_cast<int>(std::clamp<int64_t>(p.x + dx, INT_MIN, INT_MAX)),
                  static_cast<int>(std::clamp<int64_t>(p.y + dy, INT_MIN, INT_MAX)));
}

} // namespace

Picture::Picture(const GPoint& size) : m_streamRef(RegisterPicture(this))
{
    try
    {
        m_selection = std::make_unique<Selection>(size);
        m_view = g_pictureHost.MakeView();
        auto background = std::make_unique<Object>(GPoint(0, 0), size, this);
        m_layers.push_back(background.get());
        m_background = background.release();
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
        m_view = g_pictureHost.MakeView();
        OwnedLayers clones;
        clones.layers.reserve(other.m_layers.size());
        for (const Layer* layer : other.m_layers)
        {
            std::unique_ptr<Layer> clone(layer->Clone());
            if (!clone)
                throw GExNoMemory();
            clone->SetPicture(this);
            clones.layers.push_back(clone.get());
            clone.release();
        }
        m_layers.swap(clones.layers);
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
    m_view.reset();
    m_jpx.reset();

    m_closing = true;
    m_currentObject = nullptr;
    m_background = nullptr;
    OwnedLayers going;
    going.layers.swap(m_layers);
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

void Picture::SetJPX(JPX* jpx)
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
    OwnedLayers read;
    for (int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<Layer> layer(ReadLayer(stream));
        if (!layer)
            return false;
        try
        {
            read.layers.push_back(layer.get());
        }
        catch (...)
        {
            // Out of memory: the picture stays as it was.
            return false;
        }
        layer.release();
    }
    // The selection has the picture's size, the background's.
    if (!stream.IsOk() || selection->GetSize() != read.layers[0]->GetSize())
        return false;
    // The one step that can fail without memory comes first, while nothing has changed yet.
    if (!m_selection->Assign(*selection))
        return false;
    m_selection->SetBoundingRect(selection->GetBoundingRect());

    OwnedLayers old;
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
        case Layer::KindTextObject:
            return new TextObject();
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


// ---- Whole-picture operations

std::unique_ptr<Selection> Picture::KeepSelection() const
{
    try
    {
        return std::make_unique<Selection>(*m_selection);
    }
    catch (...)
    {
        // Out of memory: the caller refuses its step.
        return nullptr;
    }
}

void Picture::PutBackSelection(std::unique_ptr<Selection> kept)
{
    // A pointer exchange: putting the old state back must not need memory of its own.
    m_selection = std::move(kept);
}

bool Picture::FlattenLayers()
{
    SetCurrentLayer(0);
    // Bottom up, each object onto the result of the ones below. Taken out directly: the caller
    // reports the change once for the whole operation.
    while (GetLayerCount() >= 2)
    {
        Layer* layer = m_layers[1];
        if (layer->IsVisible())
            m_background->MergeLayer(*layer);
        m_layers.erase(m_layers.begin() + 1);
        delete layer;
    }
    return true;
}

bool Picture::ResizeCanvas(const GPoint& size, unsigned char anchor, const GColor& fill)
{
    if (size.x < 1 || size.y < 1)
        return false;
    // The selection and the pixel maps read anchors above 8 differently; as 0 the content and
    // the objects stay where they are in all of them.
    const int a = anchor <= 8 ? anchor : 0;
    const GPoint old = GetSize();
    const auto offset = [](int part, int newLength, int oldLength) -> int64_t
    {
        const int64_t difference = int64_t(newLength) - oldLength;
        return part == 1 ? difference / 2 : part == 2 ? difference : 0;
    };
    const int64_t dx = offset(a / 3, size.x, old.x);
    const int64_t dy = offset(a % 3, size.y, old.y);

    std::unique_ptr<Selection> kept = KeepSelection();
    if (!kept)
        return false;
    if (!m_selection->ResizeCanvas(size, a, 0))
        return false;
    m_selection->UpdateBounds();
    if (!m_background->ResizeCanvas(size, a, fill))
    {
        PutBackSelection(std::move(kept));
        return false;
    }
    for (int i = 1; i < GetLayerCount(); ++i)
        m_layers[i]->SetPosition(Offset(m_layers[i]->GetPosition(), dx, dy), true);
    return true;
}

bool Picture::Scale(const GPoint& size, unsigned char mode)
{
    const GPoint old = GetSize();
    if (size == old)
        return true;
    if (size.x < 1 || size.y < 1)
        return false;
    const double rx = static_cast<double>(size.x) / old.x;
    const double ry = static_cast<double>(size.y) / old.y;

    // The selection is scaled first; when the background then fails it gets its old state back,
    // so that the picture never holds a selection of another size.
    std::unique_ptr<Selection> kept = KeepSelection();
    if (!kept)
        return false;
    ProgressListener progress;
    progress.SetRange(GPoint(0, 50));
    if (!m_selection->ScaleTo(size, mode, &progress))
        return false;
    m_selection->UpdateBounds();
    progress.SetRange(GPoint(50, 100));
    if (!m_background->Scale(size, mode, &progress))
    {
        PutBackSelection(std::move(kept));
        return false;
    }

    progress.SetRange(GPoint(0, 100));
    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        const GPoint pixels = layer->GetSize();
        const GPoint newSize(std::max(1, TruncToInt(pixels.x * rx)), std::max(1, TruncToInt(pixels.y * ry)));
        // An object that cannot be scaled keeps its pixels; it still moves with the picture.
        layer->Scale(newSize, mode, &progress);
        const GPoint& p = layer->GetPosition();
        layer->SetPosition(GPoint(TruncToInt(p.x * rx), TruncToInt(p.y * ry)), true);
    }
    return true;
}

bool Picture::ApplyRotation(bool crop, double angle)
{
    if (angle == 0)
        return true;
    if (!std::isfinite(angle))
        return false;
    const GPoint old = GetSize();
    const int cx = old.x / 2;
    const int cy = old.y / 2;
    const double c = std::cos(angle);
    const double s = std::sin(angle);

    // The turned corners of the picture give the half size of the result.
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
    {
        const double u = (i & 1 ? 1 : -1) * double(old.x - cx);
        const double v = (i & 2 ? 1 : -1) * double(old.y - cy);
        xs[i] = TruncToInt(u * c - v * s + 0.5);
        ys[i] = TruncToInt(u * s + v * c + 0.5);
    }
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    const int hw = crop ? (xs[2] - xs[1] + 1) / 2 : (xs[3] - xs[0] + 1) / 2;
    const int hh = crop ? (ys[2] - ys[1] + 1) / 2 : (ys[3] - ys[0] + 1) / 2;

    // The background turns together with the selection, or neither changes.
    if (!m_background->Rotate(crop, angle, GColor(0, 0, 0, 255), m_selection.get()))
        return false;
    LayerDeformation identity;
    identity.Init(m_background->GetRect());
    m_background->SetDeformation(identity);

    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        const GRect r = layer->GetRect();
        const double ow = double(r.right) - r.left + 1;
        const double oh = double(r.bottom) - r.top + 1;
        const double w = layer->GetWidth();
        const double h = layer->GetHeight();
        // Each product gets its own half.
        const int px = TruncToInt(c * (double(r.left) - cx) + 0.5 - s * (double(r.top) - cy) + 0.5) + hw;
        const int py = TruncToInt(s * (double(r.left) - cx) + 0.5 + c * (double(r.top) - cy) + 0.5) + hh;
        LayerDeformation turned = layer->GetDeformation();
        turned.Rotate(angle, P2D(layer->GetPosition()));
        const int ax = TruncToInt(c * (-ow / 2) + 0.5 - s * (-oh / 2) + 0.5 + w / 2 + 0.5);
        const int ay = TruncToInt(s * (-ow / 2) + 0.5 + c * (-oh / 2) + 0.5 + h / 2 + 0.5);
        const GPoint position = Offset(GPoint(px, py), -int64_t(ax), -int64_t(ay));
        const GRect bounds = turned.GetBounds();
        turned.Translate(P2D(double(position.x) - bounds.left, double(position.y) - bounds.top));
        // The rendered pixels stand for the deformation's bounds. Those are truncated toward
        // zero, so a corner a fraction left of 0 can leave them a pixel off the position asked
        // for: the object goes where its pixels belong.
        if (layer->ApplyDeformation(turned, false))
            layer->SetPosition(turned.GetBounds().GetTopLeft(), false);
        else
            // Without memory for the new pixels the object keeps them and its deformation, and
            // moves as a whole to its place in the turned picture.
            layer->SetPosition(position, true);
    }
    return true;
}

bool Picture::ApplyRotate90Left()
{
    return TurnQuarters(1);
}

bool Picture::ApplyRotate90Right()
{
    return TurnQuarters(3);
}

bool Picture::ApplyRotate180()
{
    return TurnQuarters(2);
}

namespace
{

// Turns a map by quarters anticlockwise; a quarter clockwise is a quarter anticlockwise and a
// half turn, in that order, so that a failing quarter (the only step that needs memory) leaves
// the map as it was.
bool TurnMap(PixMap& map, int quarters)
{
    if (quarters == 2)
        return map.Rotate180();
    if (!map.Rotate90())
        return false;
    return quarters == 1 || map.Rotate180();
}

// Where a picture point goes when a W x H picture turns by quarters anticlockwise.
P2D TurnPoint(const P2D& p, int quarters, const GPoint& size)
{
    switch (quarters)
    {
    case 1:
        return P2D(p.y, size.x - p.x);
    case 2:
        return P2D(size.x - p.x, size.y - p.y);
    default:
        return P2D(size.y - p.y, p.x);
    }
}

} // namespace

bool Picture::TurnQuarters(int quarters)
{
    const GPoint old = GetSize();
    // Half turns work in place and cannot fail; quarter turns need new storage for the selection
    // and the background, and a failure of the background puts the old selection back.
    std::unique_ptr<Selection> kept;
    if (quarters != 2)
    {
        kept = KeepSelection();
        if (!kept)
            return false;
        if (!TurnMap(*m_selection, quarters))
            return false;
    }
    else
        TurnMap(*m_selection, quarters);
    if (!TurnMap(*m_background->GetPixels(), quarters))
    {
        if (kept)
            PutBackSelection(std::move(kept));
        return false;
    }
    m_selection->UpdateBounds();
    if (quarters != 2)
    {
        LayerDeformation identity;
        identity.Init(m_background->GetRect());
        m_background->SetDeformation(identity);
    }

    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        // The corners are turned point by point: exact for quarter turns, where a turn through
        // sines and cosines leaves rounding that the truncated bounds turn into whole pixels.
        LayerDeformation turned = layer->GetDeformation();
        turned.SetCorners(0, TurnPoint(turned.corners[0], quarters, old), TurnPoint(turned.corners[1], quarters, old),
                          TurnPoint(turned.corners[2], quarters, old), TurnPoint(turned.corners[3], quarters, old));
        if (!TurnMap(*layer->GetPixels(), quarters))
            continue;
        layer->SetDeformation(turned);
        layer->SetPosition(turned.GetBounds().GetTopLeft(), false);
    }
    return true;
}

bool Picture::ApplyFlipHorizontal()
{
    return Mirror(true);
}

bool Picture::ApplyFlipVertical()
{
    return Mirror(false);
}

bool Picture::Mirror(bool horizontal)
{
    const GPoint size = GetSize();
    PixMapARGB32* background = m_background->GetPixels();
    if (horizontal)
    {
        background->FlipHorizontal();
        m_selection->FlipHorizontal();
    }
    else
    {
        background->FlipVertical();
        m_selection->FlipVertical();
    }
    m_selection->UpdateBounds();

    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        // Every corner goes to its mirror image in the picture: x to W - x (y to H - y).
        LayerDeformation mirrored = layer->GetDeformation();
        P2D corners[4];
        for (int k = 0; k < 4; ++k)
        {
            corners[k] = mirrored.corners[k];
            if (horizontal)
                corners[k].x = size.x - corners[k].x;
            else
                corners[k].y = size.y - corners[k].y;
        }
        mirrored.SetCorners(0, corners[0], corners[1], corners[2], corners[3]);
        if (horizontal)
            layer->FlipHorizontal();
        else
            layer->FlipVertical();
        layer->SetDeformation(mirrored);
        layer->SetPosition(mirrored.GetBounds().GetTopLeft(), false);
    }
    return true;
}

bool Picture::Crop(const GRect& rect)
{
    // Cut to the picture first: the maps clip the same way, and the objects must move by what
    // was really cut away. Nothing left of the picture is refused.
    const GRect r = rect.Intersect(GetRect());
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    std::unique_ptr<Selection> kept = KeepSelection();
    if (!kept)
        return false;
    if (!m_selection->Crop(r))
        return false;
    m_selection->Clear();
    if (!m_background->Crop(r))
    {
        PutBackSelection(std::move(kept));
        return false;
    }
    for (int i = 1; i < GetLayerCount(); ++i)
        m_layers[i]->SetPosition(Offset(m_layers[i]->GetPosition(), -int64_t(r.left), -int64_t(r.top)), true);
    return true;
}

// ---- New objects

Object* Picture::MakeObjectFromSelection()
{
    if (m_selection->IsEmpty())
        return nullptr;
    const GRect bounds = m_selection->GetBoundingRect();
    std::unique_ptr<Object> object;
    try
    {
        object.reset(new Object(bounds.GetTopLeft(), bounds.GetSize(), this));
    }
    catch (...)
    {
        return nullptr;
    }
    PixMapARGB32* pixels = object->GetPixels();
    PixMapARGB32SubPixChannel* alpha = pixels->GetSubChannel(3);
    if (!alpha)
        return nullptr;
    // Always from the background, whichever layer is current.
    pixels->CopyRect(*m_background->GetPixels(), bounds, GPoint(0, 0));
    alpha->CopyFromChannel(*m_selection, bounds, GPoint(0, 0));
    return object.release();
}

Object* Picture::CopyLayerAsObject(int index, bool offset)
{
    try
    {
        if (index == 0)
        {
            std::unique_ptr<Object> object(new Object(GPoint(0, 0), GetSize(), this));
            object->CopyPixelsFrom(*m_background);
            return object.release();
        }
        const Layer* source = GetLayer(index);
        if (!source)
            return nullptr;
        std::unique_ptr<Object> object(new Object(*source));
        object->SetPicture(this);
        if (offset)
        {
            // 10 pixels toward the picture's centre.
            const GPoint size = GetSize();
            const GPoint& p = source->GetPosition();
            const int dx = size.x / 2 < p.x ? -10 : 10;
            const int dy = size.y / 2 < p.y ? -10 : 10;
            object->SetPosition(Offset(p, dx, dy), true);
        }
        object->SetVisible(true);
        return object.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

Object* Picture::MakeShadowObject(Layer* layer, int distance, int angle, int transparency, int colour, int softness)
{
    GTmpWaitCursor wait;
    if (!layer)
        return nullptr;
    std::unique_ptr<Object> shadow;
    try
    {
        shadow.reset(new Object(*layer));
    }
    catch (...)
    {
        return nullptr;
    }
    shadow->SetPicture(layer->GetPicture());
    shadow->SetName(layer->GetName() + " (" + LoadRStrGString(kShadowNameId) + ")");

    // The colour, opaque, under the layer's own alpha: one pass over the copy, whose alpha
    // already is the layer's.
    PixMapARGB32* pixels = shadow->GetPixels();
    const uint32_t rgb = static_cast<uint32_t>(colour) & 0x00ffffffu;
    uint32_t* p = reinterpret_cast<uint32_t*>(pixels->GetBits());
    const size_t count = size_t(pixels->GetWidth()) * size_t(pixels->GetHeight());
    for (size_t i = 0; i < count; ++i)
        p[i] = (p[i] & 0xff000000u) | rgb;

    shadow->SetMixOp(0);
    shadow->SetTransparency(transparency);
    const int m = Object::GetSoftEdgeMargin(softness);
    // A shadow that could not be softened would be sharp and misplaced: none then.
    if (!shadow->SoftenEdges(softness))
        return nullptr;

    const double a = angle * std::numbers::pi * (1.0 / 180);
    const int64_t dx = int64_t(TruncToInt(std::sin(a) * distance)) - m;
    const int64_t dy = -int64_t(TruncToInt(std::cos(a) * distance)) - m;
    shadow->SetPosition(Offset(layer->GetPosition(), dx, dy), true);
    shadow->SetVisible(true);
    return shadow.release();
}

// ---- Selection and fills

bool Picture::MakeSelectionFromLayer(int index)
{
    Layer* layer = GetObject(index);
    if (!layer)
        return false;
    PixMapARGB32SubPixChannel* alpha = layer->GetPixels()->GetSubChannel(3);
    if (!alpha)
        return false;
    m_selection->Clear();
    m_selection->CopyFromSubChannel(*alpha, GRect::FromSize(layer->GetSize()), layer->GetPosition());
    m_selection->UpdateBounds();
    return true;
}

bool Picture::FloodFillNow(bool apply, int index, const GPoint& point, const MagicWandParams& params,
                           signed char mixOp, int transparency)
{
    if (!apply)
        return false;
    if (index == 0)
    {
        // With a selection the fill covers the selection, and only when the point lies in it.
        if (HasSelection())
        {
            if (m_selection->GetValueAt(point) == 0)
                return true;
            return FillThroughMask(0, m_selection.get(), mixOp, transparency);
        }
        // Without one the area is built in the (empty) selection for the fill and cleared again.
        if (!m_selection->SelectByColor(*m_background, false, point, params))
        {
            m_selection->Clear();
            return false;
        }
        const bool filled = FillThroughMask(0, m_selection.get(), mixOp, transparency);
        m_selection->Clear();
        return filled;
    }
    Layer* object = GetObject(index);
    if (!object)
        return false;
    std::unique_ptr<Selection> area;
    try
    {
        area.reset(new Selection(object->GetSize()));
    }
    catch (...)
    {
        return false;
    }
    if (!area->SelectByColor(*object, false, point, params))
        return false;
    return FillThroughMask(index, area.get(), mixOp, transparency);
}

bool Picture::FillThroughMask(int index, const PixChannel* mask, signed char mixOp, int transparency)
{
    Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    Effect* paint = g_pictureHost.CreateEffect(kEffectIdPaint);
    if (!paint)
        return false;
    // A paint mask that an earlier paint session left on the layer stays; the one that attaching
    // makes for this fill goes with the effect.
    const bool keepPaintMask = layer->GetPaintMask() != nullptr;
    if (!layer->AttachEffect(paint, 0))
        return false;
    layer->SetFxMixOp(mixOp);
    layer->SetFxMixTransparency(transparency);
    layer->ApplyEffect(GRect::FromSize(layer->GetSize()), mask);
    layer->DetachEffect(true, keepPaintMask, true);
    return true;
}

bool Picture::MoveLayer(int from, int to)
{
    // The background stays at index 0: it gives the picture its size and is never an object.
    const int count = GetLayerCount();
    if (from < 1 || from >= count || to < 1 || to >= count)
        return false;
    Layer* layer = m_layers[from];
    m_layers.erase(m_layers.begin() + from);
    m_layers.insert(m_layers.begin() + to, layer);
    return true;
}

bool Picture::SetObjectDeformation(int index, const LayerDeformation& deformation, bool flag)
{
    Layer* object = GetObject(index);
    if (!object || !object->ApplyDeformation(deformation, flag))
        return false;
    // The rendered pixels cover the deformation's bounds.
    object->SetPosition(deformation.GetBounds().GetTopLeft(), false);
    return true;
}


// ---- Live steps of the tools

bool Picture::DrawLine(const GPoint& from, const GPoint& to, LayerBrush* brush, unsigned char target)
{
    // While an effect is shown live, brushes paint only into a paint mask or the selection.
    const Layer* layer = GetCurrentLayer();
    if (g_pictureHost.IsEffectSessionActive() && (!layer->GetEffect() || layer->GetFxPaintMode() == 0) &&
        target != LayerBrush::DabAddSelection && target != LayerBrush::DabSubtractSelection)
        return false;
    PicOpDrawLine line(this, GetCurrentLayerIndex(), from, to, brush, target);
    const bool strokeStart = brush && brush->IsStrokeStart();
    if (!line.Do())
        return false;
    if (m_brushStroke.empty())
        m_brushStroke.push_back(BrushStrokePoint(from, true));
    m_brushStroke.push_back(BrushStrokePoint(to, strokeStart));
    return true;
}

bool Picture::MoveObjectNow(int index, unsigned char flag, const GPoint& position)
{
    const Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    PicOpMoveObject move(this, index, flag, layer->GetPosition(), position);
    return move.Do();
}

bool Picture::DeformObjectNow(int index, const LayerDeformation& oldDeformation,
                              const LayerDeformation& newDeformation)
{
    PicOpObjectDeformation deform(this, index, 1, oldDeformation, newDeformation);
    return deform.Do();
}

bool Picture::ClearSelectionNow()
{
    PicOpClearSelection clear(this);
    return clear.Do();
}

bool Picture::SelectRectangleNow(unsigned char mode, const GRect& rect, int value)
{
    PicOpSelectionRectangle select(this, mode, rect, value);
    return select.Do();
}

// ---- Undo history and modal sessions

void Picture::CountUndoHistory()
{
    int64_t steps = 0;
    int64_t bytes = 0;
    for (const ModalSession* session : m_modalSessions)
        for (const PictureAction* action : session->GetUndoList())
        {
            ++steps;
            bytes += action->GetMemorySize();
        }
    m_undoSteps = static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX));
    m_undoBytes = bytes;
}

bool Picture::Execute(PictureAction* action)
{
    if (!action)
        return false;
    GTmpWaitCursor wait;
    ModalSession* top = GetTopModalSession();
    if (!top || !action->Prepare())
    {
        delete action;
        return false;
    }

    const bool undoOn = m_undoSettings.undoOn;
    bool result = false;
    if (undoOn)
    {
        PictureActionVector& undoList = top->GetUndoList();
        try
        {
            // Room first: once the change is made, keeping the action must not fail.
            undoList.reserve(undoList.size() + 1);
        }
        catch (...)
        {
            delete action;
            return false;
        }
        if (!action->Toggle())
        {
            delete action;
            return false;
        }
        if (!WrapDeformationBackup(action) && action->Toggle())
        {
            // A change that could not be undone whole (its layers' bases lost) is taken back, so
            // the picture is as it was and there is nothing to report. Should even that fail, the
            // action is kept as it is: undoable without the bases rather than an unreported change.
            delete action;
            return false;
        }
        undoList.push_back(action);
        // Whatever was undone before no longer fits the picture.
        top->GetRedoList().Clear();
        CountUndoHistory();
        result = true;
    }
    else
    {
        result = action->Apply(false);
    }

    if (result)
    {
        m_modified = true;
        NotifyChange(action);
        TrimUndoHistory();
    }
    if (!undoOn)
        delete action;
    return result;
}

bool Picture::Undo()
{
    GTmpWaitCursor wait;
    ModalSession* top = GetTopModalSession();
    if (!top || !m_undoSettings.undoOn || top->GetUndoList().empty())
        return false;
    PictureActionVector& undoList = top->GetUndoList();
    PictureActionVector& redoList = top->GetRedoList();
    const bool redoOn = m_undoSettings.redoOn;
    try
    {
        if (redoOn)
            redoList.reserve(redoList.size() + 1);
    }
    catch (...)
    {
        return false;
    }
    PictureAction* action = undoList.back();
    // An action whose undo failed is still done: it stays on the undo list, where the next
    // attempt finds it, rather than go to the redo list, whose redo would undo it.
    if (!action->Toggle())
        return false;
    undoList.pop_back();
    if (redoOn)
        redoList.push_back(action);
    CountUndoHistory();
    NotifyChange(action);
    TrimUndoHistory();
    if (!redoOn)
        delete action;
    return true;
}

bool Picture::Redo()
{
    GTmpWaitCursor wait;
    ModalSession* top = GetTopModalSession();
    if (!top || !m_undoSettings.redoOn || top->GetRedoList().empty())
        return false;
    PictureActionVector& undoList = top->GetUndoList();
    PictureActionVector& redoList = top->GetRedoList();
    try
    {
        undoList.reserve(undoList.size() + 1);
    }
    catch (...)
    {
        return false;
    }
    PictureAction* action = redoList.back();
    // A failed redo leaves the action undone on the redo list.
    if (!action->Toggle())
        return false;
    redoList.pop_back();
    undoList.push_back(action);
    CountUndoHistory();
    NotifyChange(action);
    TrimUndoHistory();
    return true;
}

bool Picture::CanUndo() const
{
    const ModalSession* top = GetTopModalSession();
    return top && !top->GetUndoList().empty();
}

bool Picture::CanRedo() const
{
    const ModalSession* top = GetTopModalSession();
    return top && !top->GetRedoList().empty();
}

GString Picture::GetUndoName() const
{
    return CanUndo() ? GetTopModalSession()->GetUndoList().back()->GetName() : GString();
}

GString Picture::GetRedoName() const
{
    return CanRedo() ? GetTopModalSession()->GetRedoList().back()->GetName() : GString();
}

bool Picture::SetUndoSettings(const UndoSettings& settings)
{
    m_undoSettings = settings;
    TrimUndoHistory();
    return true;
}

void Picture::TrimUndoHistory()
{
    CountUndoHistory();
    const UndoSettings& limits = m_undoSettings;
    for (ModalSession* session : m_modalSessions)
    {
        PictureActionVector& undoList = session->GetUndoList();
        while (!undoList.empty())
        {
            const bool overSteps = limits.limitSteps && m_undoSteps > limits.maxSteps;
            const bool overMemory = limits.limitMemory && (m_undoBytes >> 20) > limits.maxMB;
            if (!overSteps && !overMemory)
                return;
            PictureAction* oldest = undoList.front();
            undoList.erase(undoList.begin());
            --m_undoSteps;
            m_undoBytes -= oldest->GetMemorySize();
            delete oldest;
        }
    }
}

bool Picture::WrapDeformationBackup(PictureAction*& action)
{
    if (!action)
        return false;
    bool pixelsChanged = false;
    for (const auto& entry : action->GetLayersChanges())
        pixelsChanged = pixelsChanged || entry.second.pixelsChanged;
    if (!pixelsChanged)
        return true;

    // Without a host that backs up the bases, they stay as they are.
    return !g_pictureHost.wrapDeformationBackup || g_pictureHost.wrapDeformationBackup(this, action);
}

bool Picture::PushModalSession(ModalSession* session)
{
    if (!session)
        return false;
    if (!session->IsModal() || FindModalSession(session->GetType()))
    {
        delete session;
        return false;
    }
    session->SetStartSize(GetSize());
    try
    {
        m_modalSessions.push_back(session);
    }
    catch (...)
    {
        delete session;
        return false;
    }
    if (session->Start())
    {
        g_pictureHost.SessionStarted(session);
        return true;
    }
    g_pictureHost.SessionEnded(session);
    m_modalSessions.erase(std::find(m_modalSessions.begin(), m_modalSessions.end(), session));
    delete session;
    return false;
}

bool Picture::PopModalSession(unsigned char mode)
{
    if (m_modalSessions.empty())
        return true;
    ModalSession* session = m_modalSessions.back();
    bool commit = mode == PopCommit;
    if (mode != PopCommit && mode != PopCancel)
    {
        const GString question = session->GetCloseQuestion();
        commit = true;
        if (!question.IsEmpty())
        {
            const int answer = g_pictureHost.AskYesNoCancel(question);
            if (answer == PictureHost::AnswerNo)
                commit = false;
            else if (answer != PictureHost::AnswerYes)
                return false;
        }
    }

    PictureAction* result = session->Finish(commit, m_undoSettings.undoOn);
    if (commit)
        m_modified = true;
    m_modalSessions.pop_back();
    ModalSession* below = GetTopModalSession();
    if (result && !below)
    {
        delete result;
    }
    else if (result)
    {
        // A result whose wrapping fails is still kept, unwrapped: the session's work stays
        // undoable (without the deformation bases, which stay as they are) and is reported.
        WrapDeformationBackup(result);
        PictureActionVector& undoList = below->GetUndoList();
        bool kept = true;
        try
        {
            undoList.push_back(result);
        }
        catch (...)
        {
            kept = false;
        }
        if (kept)
        {
            below->GetRedoList().Clear();
            CountUndoHistory();
            NotifyChange(result);
        }
        else
        {
            delete result;
            AddChangedRect(GetRect());
            NotifyPictureChanged(GetSize() != session->GetStartSize());
        }
    }
    else if (below)
    {
        AddChangedRect(GetRect());
        NotifyPictureChanged(GetSize() != session->GetStartSize());
    }

    g_pictureHost.SessionEnded(session);
    delete session;
    CountUndoHistory();
    return true;
}

bool Picture::PushDefaultModalSession()
{
    return PushModalSession(new (std::nothrow) DefaultModalSession(this));
}

ModalSession* Picture::GetTopModalSession() const
{
    return m_modalSessions.empty() ? nullptr : m_modalSessions.back();
}

ModalSession* Picture::FindModalSession(unsigned char type) const
{
    for (ModalSession* session : m_modalSessions)
        if (session->GetType() == type)
            return session;
    return nullptr;
}

void Picture::EndModalSessions()
{
    while (!m_modalSessions.empty())
    {
        ModalSession* session = m_modalSessions.back();
        // Cancelled while the picture still stands, so each puts back what it holds; nothing is
        // kept for undo, so no result action is asked for.
        delete session->Finish(false, false);
        m_modalSessions.pop_back();
        // The session service must not keep a session of a picture that is going away.
        g_pictureHost.SessionEnded(session);
        delete session;
    }
}

} // namespace BV
