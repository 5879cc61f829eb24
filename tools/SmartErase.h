// Removes an unwanted line or object from the current layer of the active picture by painting clone
// strokes on its own: it picks clone sources next to the area, paints strokes over it with the
// clone effect through a private brush, and commits everything as one undoable paint step.
//
// Two entry points: a line (a path drawn along a cable, say: strokes run along it on both sides)
// and an object (a rectangle around it and the sides the replacement comes from, optionally at an
// angle: strokes sweep across the rectangle). The clone page of the task assistant owns one engine.
#pragma once
#include "Effect.h"
#include "GPoint.h"
#include "GPolygon.h"
#include "GRect.h"
#include "ToolModeId.h"

#include <functional>
#include <memory>

class LayerBrush;
class PixMapARGB32;
namespace BV
{
class Layer;
class Picture;
} // namespace BV

class SmartErase
{
  public:
    // The clone brush's tool and effect.
    static constexpr ToolModeId kCloneTool = 104;
    static constexpr EffectId kCloneEffect = 34;
    // "Remove line", "Remove object": the titles of the paint step.
    static constexpr int kRemoveLineId = 50470;
    static constexpr int kRemoveObjectId = 50471;
    // Line mode's brush size is the picture's smaller side divided by this, per level 0..3.
    static constexpr int kLineDivisors[4] = {300, 225, 160, 90};

    // Gives the brush its size, a softened tip and the pressure. The brushes live above the tools;
    // the program installs it. Without it the brush keeps its shape.
    using BrushShaper = std::function<void(LayerBrush* brush, int size, int pressure)>;
    static void SetBrushShaper(BrushShaper shaper);

    SmartErase();
    SmartErase(const SmartErase&) = delete;
    SmartErase& operator=(const SmartErase&) = delete;
    virtual ~SmartErase();

    // Strokes along the path on both sides of it, with the brush-size level 0..3 (clamped); blur
    // adds wide soft strokes over the edges.
    void EraseLine(const GPolygon& path, int level, bool blur);
    // Sweeps over the rectangle from the chosen sides. turn: a fraction of a full turn giving the
    // strokes' direction, 0 for none (straight sweeps).
    void EraseObject(const GRect& rect, double turn, bool jitter, bool fromLeft, bool fromTop, bool fromRight,
                     bool fromBottom);
    // One run on the active picture; nothing without one.
    void Run(int level);

    // The engine's own steps, during a run: the next strokes clone from the point (the picture as
    // painted so far); a stroke from one point to the other; the brush's size and pressure.
    virtual void SetSource(const GPoint& point);
    virtual void Stroke(const GPoint& from, const GPoint& to);
    virtual void SetBrush(int size, int pressure);

    // The end pieces' length v and their sources' reach w along a path whose ends lie u apart.
    static GPoint EndPieceLengths(double u);

    int GetSizeX() const { return m_sizeX; }
    int GetSizeY() const { return m_sizeY; }
    const GPoint& GetDirA() const { return m_dirA; }
    const GPoint& GetDirB() const { return m_dirB; }
    const GPoint& GetLastSource() const { return m_lastSource; }

  private:
    // The object patterns.
    void CloneFromTop();
    void CloneFromBottom();
    void CloneFromLeft();
    void CloneFromRight();
    void CloneFromTopAndBottom();
    void CloneFromLeftAndRight();
    // Strokes parallel to the direction over the whole rectangle, coming from the left or right.
    void CloneAngled(bool fromLeft);
    void CloneFromLeftAngled() { CloneAngled(true); }
    void CloneFromRightAngled() { CloneAngled(false); }
    void CloneAlongPath(int a);
    // The strokes of an end piece of the path from s0 to s1 with the unit direction (dx, dy): twice
    // on each side with sources beside it, and the soft strokes with blur.
    void PathPiece(const GPoint& s0, const GPoint& s1, double dx, double dy, const GPoint& shift, int a,
                   const GPoint& extension, bool pullStart, bool pullEnd);
    // The strokes of a piece between the end pieces, from cur to nxt: twice on each side with
    // sources 1.25 a beside it, the strokes lengthened by the extension, and the soft strokes.
    void PathMiddle(const GPoint& cur, const GPoint& nxt, double dx, double dy, int a,
                    const GPoint& extension);
    // The next jitter value, 1..J.
    static int Jitter(int maximum);

    int m_sizeX = 0;
    int m_sizeY = 0;
    int m_height = 0;
    int m_width = 0;
    GRect m_rect;
    GPoint m_dirA;
    GPoint m_dirB;
    GPolygon m_path;
    bool m_blur = false;
    bool m_lineMode = false;
    bool m_jitter = false;
    bool m_fromLeft = false;
    bool m_fromTop = false;
    bool m_fromRight = false;
    bool m_fromBottom = false;
    // Owned only while a run lasts.
    std::unique_ptr<LayerBrush> m_brush;
    // Attached to the layer while a run lasts; not owned.
    Effect* m_cloneEffect = nullptr;
    GPoint m_lastSource;
    // The run's picture and layer; none between runs.
    BV::Picture* m_picture = nullptr;
    BV::Layer* m_layer = nullptr;
    // The brush's shape last set, so that a repeated size does not soften the tip again.
    int m_brushSize = -1;
    int m_brushPressure = -1;
};
