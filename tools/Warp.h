// The liquid-colour warp engine: a map that says for every pixel of the result from which source
// position its colour comes, edited dab by dab with a round brush, with undo records in a
// temporary file, a zoomable preview and the final resampling of the layer. It owns no window:
// the dialog hands it preview points, a 32-bit preview buffer and its settings.
#pragma once
#include "GColor.h"
#include "GFileName.h"
#include "GPoint.h"
#include "GRect.h"
#include "WarpStroke.h"

#include <cstdint>
#include <memory>
#include <vector>

class GProgressListener;
class GTmpFileStream;

class Warp
{
  public:
    enum Mode : uint8_t
    {
        ModeDraw = 1,
        ModeGrow = 2,
        ModeShrink = 3,
        ModeRotateRight = 4,
        ModeRotateLeft = 5,
        ModeDent = 6,
        ModeBump = 7,
        ModeWave = 8,
        ModeExplode = 9,
        ModeRemove = 10
    };
    // Half the side of the scratch grid: the largest brush radius in map pixels.
    static constexpr int kMaxRadius = 1000;

    Warp();
    Warp(const Warp&) = delete;
    Warp& operator=(const Warp&) = delete;
    virtual ~Warp();

    // Takes the picture (not owned) and builds the identity map, the scratch grid and the history;
    // replays the given strokes (kept by the caller, who owns them). A null pixel pointer changes
    // nothing. False when a block cannot be had; the engine is then not ready.
    bool Init(const GPoint& size, uint32_t* pixels, WarpStrokeVector* strokes, const GColor& background,
              GProgressListener* listener);
    bool IsReady() const { return m_pixels != nullptr && m_map != nullptr; }
    // Frees the map, the scratch grid, the history and the backup; the engine is then not ready.
    void Release();
    // The identity map and an empty history; cannot be undone.
    void Reset();

    // ---- View (preview pixels)
    void SetView(const GPoint& size, uint32_t* buffer);
    GPoint GetViewSize() const { return m_viewSize; }
    void SetZoom(double zoom);
    double GetZoom() const { return m_zoom; }
    // Keeps the picture point under p where it is.
    void ZoomAt(double zoom, const GPoint& p);
    void FitToView();
    void ClampCenter();
    // Horizontal range, page and position, then the vertical ones.
    void GetScrollInfo(int info[6]) const;
    void SetScrollX(int position);
    void SetScrollY(int position);
    WSP ViewToMap(const GPoint& p) const;
    double GetCenterX() const { return m_centerX; }
    double GetCenterY() const { return m_centerY; }

    // ---- Settings, taking effect at the next stroke
    void SetMode(uint8_t mode) { m_mode = mode; }
    uint8_t GetMode() const { return m_mode; }
    void SetSize(int size) { m_size = size; }
    int GetSize() const { return m_size; }
    void SetStrength(int strength) { m_strength = strength; }
    int GetStrength() const { return m_strength; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool GetHorizontal() const { return m_horizontal; }
    void SetVertical(bool on) { m_vertical = on; }
    bool GetVertical() const { return m_vertical; }
    bool IsSizeInViewPixels() const { return true; }

    // ---- Strokes and history
    void BeginStroke(uint8_t mode, const GPoint& p);
    // The map rectangle the point changed.
    GRect AddPoint(const GPoint& p);
    void EndStroke();
    // Takes back the last stroke (true) or repeats the last one taken back (false); only when the
    // history state allows it. A record that cannot be read whole leaves the map as it is and
    // switches the history off.
    void UndoRedo(bool undo);
    void GetHistoryState(bool* canUndo, bool* canRedo, bool* canReset) const;
    // Rebuilds the map from the list; a given list becomes the stroke list (kept by the caller).
    void Replay(WarpStrokeVector* strokes);

    // ---- Rendering
    // Preview: fills the view buffer, all of it or the part showing the changed map rectangle
    // (rect), and reports the view rectangle drawn. Final: writes the warped picture into pixels.
    void Render(bool preview, uint32_t* pixels, const GRect* rect, GRect* viewRect, bool clear);

    // ---- What the map holds, for the dialog's checks and diagnostics
    GPoint GetMapSize() const { return m_mapSize; }
    // Entry (x, y) of the warp map; (0, 0) when there is no map.
    WSP GetMapEntry(int x, int y) const;
    const WarpStrokeVector& GetStrokes() const { return *m_strokes; }
    const WarpStrokeVector& GetRedoStrokes() const { return m_redo; }
    // Dabs applied since construction.
    int64_t GetDabCount() const { return m_dabCount; }
    // The temporary file of the undo records; empty when there is none.
    GFileName GetHistoryFile() const;

  private:
    void ResetMap();
    bool CreateHistory();
    void ResetHistory();
    void ReleaseHistory();
    void SwitchHistoryOff();
    // Map pixels touched by one point of the stroke.
    GRect ApplyPoint(const WarpStroke& stroke, const WSP& point);
    GRect Dab(int tx, int ty, float r, const WarpStroke& stroke);
    void SampleMap(float x, float y, float* outX, float* outY) const;
    // One pixel of the result for the source position (sx, sy), as 0xAARRGGBB.
    uint32_t SampleSource(float sx, float sy) const;
    bool WriteRecord();
    bool ReadRecord(int index, bool after);
    void CopyMapRect(float* to, const float* from, const GRect& rect) const;

    GPoint m_pictureSize;
    uint32_t* m_pixels = nullptr;
    GPoint m_mapSize;
    std::unique_ptr<float[]> m_map;
    std::unique_ptr<float[]> m_scratch;
    float m_falloff[1000];
    GPoint m_viewSize;
    uint32_t* m_viewBuffer = nullptr;
    GColor m_background;
    int m_lastX = 0;
    int m_lastY = 0;
    GProgressListener* m_listener = nullptr;
    double m_zoom = 1.0;
    double m_centerX = 0.5;
    double m_centerY = 0.5;
    uint8_t m_mode = ModeDraw;
    int m_size = 50;
    int m_strength = 50;
    bool m_horizontal = true;
    bool m_vertical = true;
    WarpStroke m_stroke;
    WarpStrokeVector m_ownStrokes;
    WarpStrokeVector* m_strokes = &m_ownStrokes;
    WarpStrokeVector m_redo;
    int m_baseCount = 0;
    std::unique_ptr<GTmpFileStream> m_history;
    // False once the stream could not be made or a record could not be written or read whole.
    bool m_historyOk = false;
    std::unique_ptr<float[]> m_backup;
    GRect m_strokeRect;
    int m_cursor = -1;
    std::vector<int64_t> m_offsets;
    int64_t m_dabCount = 0;
};
