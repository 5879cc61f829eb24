// What the session tests share: pixel memory, a test effect and an effect registry that makes
// it, snapshots of a picture, a catcher for message boxes, a selection action, and a limit on the
// size of files written (the way a full disk looks to the program).
#pragma once
#include "CompoundPictureAction.h"
#include "Core.h"
#include "Effect.h"
#include "EffectFactory.h"
#include "Layer.h"
#include "Object.h"
#include "PaintEffectDouble.h"
#include "PicOpSelectionRectangle.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "msgbox.h"

#include <csignal>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace sessiontest
{

using testenv::UsePixelMemory;

// Id of the test effect.
constexpr EffectId kInvertId = 200;

// Inverts the colours of every pixel it renders (alpha stays); neutral when told so.
class InvertEffect : public Effect
{
  public:
    InvertEffect(EffectId id, bool neutral) : m_id(id), m_neutral(neutral) {}
    void SaveParamsToSet(GParamSet& params) override { params.SetInt("Level", m_level); }
    void LoadParamsFromSet(const GParamSet& params) override { params.GetInt("Level", m_level); }
    EffectId GetId() override { return m_id; }
    GString GetDisplayName() override { return GString("Invert"); }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel*) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                *destination.GetPixelPtr(x, y) = *source.GetPixelPtr(x, y) ^ 0x00FFFFFFu;
        return 0;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return m_neutral; }
    void ProgressEnd() override {}

  private:
    EffectId m_id;
    bool m_neutral;
    int m_level = 1;
};

// The paint effect as the sessions take it.
using PaintEffect = PaintEffectDouble;

// The effect registry: makes the paint effect, the test effect under its own id and the ids it
// is told to stand in for (and records what it was asked for).
class TestEffectSrv : public EffectFactory
{
  public:
    Effect* CreateEffect(EffectId id, bool, int preset) override
    {
        requests.push_back(id);
        lastPreset = preset;
        if (id == kInvertId || standIns.count(id))
            return new InvertEffect(id, neutral);
        return id == kEffectIdPaint ? new PaintEffect() : nullptr;
    }
    bool neutral = false;
    std::set<EffectId> standIns;
    std::vector<EffectId> requests;
    int lastPreset = -2;
};

// Every pixel a distinct colour.
inline void PaintPattern(BV::Layer* layer, uint32_t seed)
{
    PixMapARGB32* pixels = layer->GetPixels();
    for (int y = 0; y < pixels->GetHeight(); ++y)
        for (int x = 0; x < pixels->GetWidth(); ++x)
            *pixels->GetPixelPtr(x, y) =
                0xFF000000u | ((seed * 2654435761u + uint32_t(y) * 977u + uint32_t(x) * 131u) & 0xFFFFFFu);
}

// An object of the size at the position, patterned, inserted on top.
inline BV::Layer* AddObject(BV::Picture* picture, const GPoint& position, const GPoint& size, uint32_t seed)
{
    BV::Object* object = new BV::Object(position, size, picture);
    PaintPattern(object, seed);
    if (!picture->InsertLayer(object, -1))
    {
        delete object;
        return nullptr;
    }
    return object;
}

// The picture's pixels, layer by layer, and its selection bytes with their bounds.
struct PictureState
{
    GPoint size;
    std::vector<std::vector<uint32_t>> layers;
    std::vector<unsigned char> selection;
    GRect selectionBounds;

    bool operator==(const PictureState& other) const
    {
        return size == other.size && layers == other.layers && selection == other.selection &&
               selectionBounds == other.selectionBounds;
    }
};

inline std::vector<uint32_t> LayerPixels(const BV::Layer* layer)
{
    std::vector<uint32_t> pixels;
    const PixMapARGB32* map = layer->GetPixels();
    for (int y = 0; y < map->GetHeight(); ++y)
        for (int x = 0; x < map->GetWidth(); ++x)
            pixels.push_back(*map->GetPixelPtr(x, y));
    return pixels;
}

inline PictureState StateOf(const BV::Picture* picture)
{
    PictureState state;
    state.size = picture->GetSize();
    for (int i = 0; i < picture->GetLayerCount(); ++i)
        state.layers.push_back(LayerPixels(picture->GetLayer(i)));
    const Selection* selection = picture->GetSelection();
    for (int y = 0; y < selection->GetHeight(); ++y)
        for (int x = 0; x < selection->GetWidth(); ++x)
            state.selection.push_back(static_cast<unsigned char>(selection->GetValueAt(GPoint(x, y))));
    state.selectionBounds = selection->GetBoundingRect();
    return state;
}

// The action that a session left on the undo list, looked for inside the wrapper that backs up
// the deformation bases of the layers it changed.
template <class T> const T* FindResult(const PictureAction* action)
{
    if (const T* result = dynamic_cast<const T*>(action))
        return result;
    const auto* compound = dynamic_cast<const CompoundPictureAction*>(action);
    if (!compound)
        return nullptr;
    for (const PictureAction* sub : compound->GetSubActions())
        if (const T* result = FindResult<T>(sub))
            return result;
    return nullptr;
}

// A rectangle selection as an undoable action.
class SelectRectAction : public CompoundPictureAction
{
  public:
    SelectRectAction(BV::Picture* picture, unsigned char mode, const GRect& rect)
        : CompoundPictureAction(picture), m_mode(mode), m_rect(rect)
    {
    }
    GString GetName() const override { return GString("Rectangle mask"); }
    bool CreateSubActions() override
    {
        return AddPicOp(new PicOpSelectionRectangle(m_picture, m_mode, m_rect, 0));
    }

  private:
    unsigned char m_mode;
    GRect m_rect;
};

// Catches every message box while it lives, answering with a chosen button.
class MessageBoxCatcher
{
  public:
    explicit MessageBoxCatcher(int answer = IDOK)
    {
        m_previous = win32::SetMessageBoxHandler(
            [this, answer](HWND, const char* text, const char* caption, UINT)
            {
                texts.push_back(text);
                captions.push_back(caption);
                return answer;
            });
    }
    ~MessageBoxCatcher() { win32::SetMessageBoxHandler(m_previous); }

    std::vector<std::string> texts;
    std::vector<std::string> captions;

  private:
    win32::MessageBoxHandler m_previous;
};

// While it lives no file can grow beyond the byte count: writes past it fail as on a full disk.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

  private:
    rlimit m_previous;
    void (*m_previousHandler)(int);
};

} // namespace sessiontest
