// What the undo tests share: pixel memory, a growable memory stream, snapshots of a picture,
// the count of the program's temporary files, a modal session to stack on pictures, and a few
// picture operations written for the tests.
#pragma once
#include "BackupAllPicOp.h"
#include "BackupLayerPicOp.h"
#include "CompoundPictureAction.h"
#include "GFileName.h"
#include "Layer.h"
#include "MemoryStream.h"
#include "ModalSession.h"
#include "Object.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace undotest
{

using testenv::MemoryStream;
using testenv::UsePixelMemory;

// The picture's state stream and its pixel backup, one after the other. The modified flag is
// left out: undo and redo do not change it.
inline std::string Snapshot(BV::Picture& picture)
{
    const bool modified = picture.IsModified();
    picture.SetModified(false);
    MemoryStream stream;
    const bool written = picture.Write(stream) && picture.BackupPixels(stream);
    picture.SetModified(modified);
    return written ? stream.Text() : std::string("<not written>");
}

// Everything a picture's state stream holds except what names the picture itself (the layer
// records carry their owner's reference), so that two pictures can be compared.
inline std::string ContentSnapshot(BV::Picture& picture)
{
    MemoryStream stream;
    const int count = picture.GetLayerCount();
    stream.Write(&count, sizeof count);
    const int current = picture.GetCurrentLayerIndex();
    stream.Write(&current, sizeof current);
    picture.GetSelection()->Write(stream);
    for (int i = 0; i < count; ++i)
    {
        const BV::Layer* layer = picture.GetLayer(i);
        stream.PutByte(layer->GetKind());
        stream.Write(layer->GetName().GetData(), layer->GetName().GetLength());
        stream.PutByte(layer->IsVisible());
        layer->GetPosition().WriteBE(stream);
        stream.PutByte(layer->GetMixOp());
        const int transparency = layer->GetTransparency();
        stream.Write(&transparency, sizeof transparency);
        layer->GetDeformation().Write(stream);
        layer->GetPixels()->Write(stream);
        const PixMapARGB32* base = layer->GetUndeformedPixels();
        stream.PutByte(base ? 1 : 0);
        if (base)
            base->Write(stream);
    }
    return stream.Text();
}

// Where two snapshots part, for failure messages that do not print megabytes.
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return "same";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(i);
}

// The program's temporary files ("~brovista…") in the temporary folder.
inline int CountTempFiles()
{
    const GFileName folder = GetTempDir();
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetData(), ec))
        if (entry.path().filename().string().rfind("~brovista", 0) == 0)
            ++count;
    return count;
}

// Every pixel its own opaque colour, distinct per layer through the seed.
inline void Paint(BV::Layer& layer, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    PixMapARGB32& map = *layer.GetPixels();
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            state = state * 1664525u + 1013904223u;
            *map.GetPixelPtr(x, y) = 0xff000000u | (state >> 8);
        }
}

// A picture of the size with painted pixels and the given objects (position, size) on it.
inline BV::Picture* MakePicture(const GPoint& size, const std::vector<GRect>& objects, uint32_t seed)
{
    BV::Picture* picture = new BV::Picture(size);
    Paint(*picture->GetLayer(0), seed);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        BV::Object* object = new BV::Object(objects[i].GetTopLeft(), objects[i].GetSize(), picture);
        Paint(*object, seed + 7 * static_cast<uint32_t>(i + 1));
        picture->InsertLayer(object, -1);
    }
    return picture;
}

// A modal session of any type, optionally with a close question and a result action.
class TestSession : public ModalSession
{
  public:
    TestSession(BV::Picture* picture, unsigned char type, int* deleted = nullptr)
        : ModalSession(picture), m_type(type), m_deleted(deleted)
    {
    }
    ~TestSession() override
    {
        if (m_deleted)
            ++*m_deleted;
    }

    unsigned char GetType() const override { return m_type; }
    bool Start() override { return startResult; }
    GString GetTitle() const override { return GString("Test"); }
    PictureAction* Finish(bool commit, bool undoable) override
    {
        finished = true;
        committed = commit;
        if (onFinish)
            return onFinish(commit, undoable);
        return nullptr;
    }
    GString GetCloseQuestion() const override { return question; }

    bool startResult = true;
    bool finished = false;
    bool committed = false;
    GString question;
    std::function<PictureAction*(bool commit, bool undoable)> onFinish;

  private:
    unsigned char m_type;
    int* m_deleted;
};

// A compound action whose parts are made by the given makers, in order; each maker gives a
// picture operation (null: the part cannot be made).
class TestAction : public CompoundPictureAction
{
  public:
    using Maker = std::function<PicOp*(BV::Picture*)>;
    TestAction(BV::Picture* picture, std::vector<Maker> makers, const char* name = "Test action")
        : CompoundPictureAction(picture), m_makers(std::move(makers)), m_name(name)
    {
    }
    GString GetName() const override { return m_name; }
    bool CreateSubActions() override
    {
        for (const Maker& make : m_makers)
            if (!AddPicOp(make(m_picture)))
                return false;
        return true;
    }

  private:
    std::vector<Maker> m_makers;
    GString m_name;
};

// Fills a rectangle of a layer (layer coordinates) with one colour; backed up as that rectangle.
class FillRectOp : public BackupLayerPicOp
{
  public:
    FillRectOp(BV::Picture* picture, int index, const GRect& rect, uint32_t colour)
        : BackupLayerPicOp(picture, index), m_rect(rect), m_colour(colour)
    {
    }
    bool ChangesPixels() const override { return true; }
    ClipRect GetChangedRect() const override { return m_rect; }
    bool Execute() override
    {
        BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
        if (!layer || !GRect::FromSize(layer->GetSize()).Contains(m_rect.GetTopLeft()))
            return false;
        const GRect r = m_rect.Intersect(GRect::FromSize(layer->GetSize()));
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                *layer->GetPixels()->GetPixelPtr(x, y) = m_colour;
        return true;
    }

  private:
    GRect m_rect;
    uint32_t m_colour;
};

// Grows an object by a border on every side (as a vignette does), its new pixels black.
class GrowOp : public BackupLayerPicOp
{
  public:
    GrowOp(BV::Picture* picture, int index, int border) : BackupLayerPicOp(picture, index), m_border(border)
    {
    }
    bool ChangesPixels() const override { return true; }
    bool ChangesSize() const override { return true; }
    ClipRect GetChangedRect() const override
    {
        const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
        return layer ? GRect::FromSize(layer->GetSize()) : GRect();
    }
    bool Execute() override
    {
        BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
        if (!layer)
            return false;
        const GPoint size = layer->GetSize();
        return layer->ResizeCanvas(GPoint(size.x + 2 * m_border, size.y + 2 * m_border), 4, GColor(0u));
    }

  private:
    int m_border;
};

// Changes the picture (a crop to its top-left quarter, or a fill of the background) and then
// fails, as an operation that gets no memory half-way does.
class HalfDoneOp : public BackupAllPicOp
{
  public:
    explicit HalfDoneOp(BV::Picture* picture, int* runs = nullptr) : BackupAllPicOp(picture), m_runs(runs) {}
    bool Execute() override
    {
        if (m_runs)
            ++*m_runs;
        const GPoint size = m_picture->GetSize();
        m_picture->Crop(GRect(0, 0, std::max(1, size.x / 2), std::max(1, size.y / 2)));
        m_picture->GetLayer(0)->Fill(GColor(0x123456u));
        return false;
    }

  private:
    int* m_runs;
};

} // namespace undotest
