// The clone brush (tool 104): paints pixels copied from a source point. A right click, or a click
// with Shift and the left button, defines the source (in any picture window and layer); the first
// stroke after that fixes the offset between the source and the stroke's start, and later strokes
// keep it until a new source is defined. During a stroke a cross marks the source position in the
// source window and follows the brush.
//
// The clone effect lives above the tools: the program installs the writer that hands it the
// source layer and the offset before each stroke.
#pragma once
#include "CloneSrcOvOb.h"
#include "GPoint.h"
#include "PaintToolMode.h"

#include <functional>
#include <new>

namespace BV
{
class Layer;
}

class CloneToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 104;
    // The clone effect.
    static constexpr EffectId kEffectId = 34;
    // "Clone", the undo step's name.
    static constexpr int kActionName = 49639;
    // "Use Shift + left mouse button to define a (new) source point."
    static constexpr int kSourceHint = 50014;

    // Hands the source layer and the offset (source minus destination, layer coordinates) to the
    // clone effect attached for a stroke; false when the effect is no clone effect.
    using SourceWriter = std::function<bool(Effect* effect, BV::Layer* source, const GPoint& offset)>;
    static void SetSourceWriter(SourceWriter writer);
    // The writer installed; empty before the program installs one.
    static const SourceWriter& GetSourceWriter();

    CloneToolMode();
    // Takes its callback off the source layer.
    ~CloneToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) CloneToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("Clone"); }
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    // Asks for a source point while no stroke runs.
    GString GetStatusHint() const override;
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GString GetActionName() const override;
    // Writes the source and the offset into the clone effect; false without a source.
    bool PrepareEffect(Effect* effect) override;
    // Only a press that found a source starts a stroke.
    bool CanPaint() const override { return m_strokeActive; }

    // Forgets the source window and layer; the offset is no longer pending.
    void ClearSource();
    // Puts the cross where the point q of the current layer takes its pixels from.
    void PlaceSourceMarker(ToolView* view, const GPoint& q);

    ToolView* GetSourceWindow() const { return m_sourceWindow; }
    BV::Layer* GetSourceLayer() const { return m_sourceLayer; }
    const GPoint& GetSourceAnchor() const { return m_anchor; }
    const GPoint& GetOffset() const { return m_offset; }
    bool IsOffsetPending() const { return m_offsetPending; }
    bool IsStrokeActive() const { return m_strokeActive; }
    const CloneSrcOvOb& GetSourceMarker() const { return m_marker; }

  private:
    // The source layer's destroy callback.
    void SourceLayerDestroyed(BV::Layer* layer);
    // Takes the destroy callback off the source layer, when it is there.
    void StopListening();

    ToolView* m_sourceWindow = nullptr;
    BV::Layer* m_sourceLayer = nullptr;
    GPoint m_anchor;
    GPoint m_offset;
    bool m_offsetPending = false;
    bool m_strokeActive = false;
    CloneSrcOvOb m_marker;
    // Owned by the source layer's list of destroy callbacks.
    void* m_listener = nullptr;
};
