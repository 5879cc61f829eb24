/*
 * Bends a picture by keeping, for each picture pixel, the source position it is read from, and
 * letting brush strokes shift those positions. After Init, a stroke runs through BeginStroke,
 * AddPoint and EndStroke in that order, each point passing through ApplyPoint into Dab. EndStroke
 * logs the touched rectangle before and after the stroke in a temporary stream, from which
 * UndoRedo restores it. Strokes are stored as fractions of the map, so Replay can run them again.
 * Render reads the map entry by entry for the result, or interpolated for the zoomed preview.
 */
#include "Warp.h"

#include "GProgressListener.h"
#include "GTmpFileStream.h"
#include "MonitorGammaTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// One scratch entry for each offset from -kMaxRadius to kMaxRadius. ApplyPoint allows radii up to
// 1000, so kMaxRadius must not drop below that or Dab would write outside the scratch.
constexpr int kGrid = 2 * Warp::kMaxRadius + 1;
constexpr float kPi = 3.14159265358979323846f;

// Entries of w x h map pixels as a float count, or 0 when that many cannot be addressed.
size_t FloatCount(int w, int h)
{
    if (w <= 0 || h <= 0)
        return 0;
    const uint64_t entries = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (entries > SIZE_MAX / (2 * sizeof(float)))
        return 0;
    return static_cast<size_t>(entries * 2);
}

std::unique_ptr<float[]> NewFloats(size_t count)
{
    if (count == 0)
        return nullptr;
    return std::unique_ptr<float[]>(new (std::nothrow) float[count]);
}

inline float Lerp(float a, float b, float f)
{
    // Exact at f = 0 and f = 1, so sampling at a whole position gives the entry itself.
    return a * (1.0f - f) + b * f;
}

int64_t RectArea(const GRect& r)
{
    const int64_t w = std::max(0, r.right - r.left);
    const int64_t h = std::max(0, r.bottom - r.top);
    return w * h;
}
} // namespace

Warp::Warp()
{
    // The index is the squared distance from the brush centre in thousandths of the squared
    // radius, which spares Dab a square root per entry. The weight falls from 1 at the centre to
    // nearly 0 at the rim: index 250 is half the radius and gives cos(45 degrees) = 0.707.
    for (int i = 0; i < 1000; ++i)
        m_falloff[i] = static_cast<float>(std::cos(std::sqrt(i * 0.001) * M_PI * 0.5));
}

Warp::~Warp() = default;

// A null pixels changes nothing and just reports whether the object is ready. The pixels are kept
// by pointer, so they must stay valid while the object renders. The caller's strokes are likewise
// used in place: later strokes are appended to that list, and Reset empties it.
bool Warp::Init(const GPoint& size, uint32_t* pixels, WarpStrokeVector* strokes, const GColor& background,
                GProgressListener* listener)
{
    if (!pixels)
        return IsReady();
    Release();
    // CreateHistory clears the list m_strokes points to. It has to be the own list at that moment,
    // or the strokes passed in would be lost before Replay reads them.
    m_strokes = &m_ownStrokes;
    m_baseCount = 0;
    m_background = background;
    m_listener = listener;
    m_zoom = 1.0;
    m_centerX = 0.5;
    m_centerY = 0.5;
    const size_t count = FloatCount(size.x, size.y);
    m_map = NewFloats(count);
    m_scratch = NewFloats(static_cast<size_t>(kGrid) * kGrid * 2);
    if (!m_map || !m_scratch)
    {
        Release();
        return false;
    }
    m_pictureSize = size;
    m_mapSize = size;
    m_pixels = pixels;
    ResetMap();
    ReleaseHistory();
    if (!CreateHistory())
    {
        Release();
        return false;
    }
    if (strokes)
        Replay(strokes);
    return IsReady();
}

void Warp::Release()
{
    m_map.reset();
    m_scratch.reset();
    ReleaseHistory();
    m_pixels = nullptr;
}

void Warp::Reset()
{
    if (!IsReady())
        return;
    // The map goes first, because ResetHistory copies it into the backup as the new starting
    // state.
    ResetMap();
    ResetHistory();
}

void Warp::ResetMap()
{
    if (!m_map)
        return;
    float* e = m_map.get();
    for (int y = 0; y < m_mapSize.y; ++y)
        for (int x = 0; x < m_mapSize.x; ++x)
        {
            *e++ = static_cast<float>(x);
            *e++ = static_cast<float>(y);
        }
}

// ---- History

bool Warp::CreateHistory()
{
    // The backup is required, the temporary stream is not: without it strokes still work and just
    // undo and redo stay off.
    m_backup = NewFloats(FloatCount(m_mapSize.x, m_mapSize.y));
    if (!m_backup)
        return false;
    m_history = NewTmpFileStream();
    m_historyOk = m_history != nullptr;
    ResetHistory();
    return true;
}

void Warp::ResetHistory()
{
    if (m_history)
        m_history->Seek(0, 0);
    // m_offsets holds the start of each record plus the end of the last, so it has one entry more
    // than there are records. m_cursor is the record of the last applied stroke, -1 for none.
    m_offsets.assign(1, 0);
    m_cursor = -1;
    m_strokes->clear();
    m_redo.clear();
    if (m_backup && m_map)
        std::memcpy(m_backup.get(), m_map.get(), FloatCount(m_mapSize.x, m_mapSize.y) * sizeof(float));
}

void Warp::ReleaseHistory()
{
    m_history.reset();
    m_historyOk = false;
    m_backup.reset();
}

void Warp::SwitchHistoryOff()
{
    // Strokes keep working without undo. Reset does not turn the history on again; a new Init can,
    // through CreateHistory.
    m_historyOk = false;
}

GFileName Warp::GetHistoryFile() const
{
    return m_history ? m_history->GetName() : GFileName();
}

void Warp::CopyMapRect(float* to, const float* from, const GRect& rect) const
{
    if (rect.right <= rect.left)
        return;
    const size_t rowFloats = static_cast<size_t>(rect.right - rect.left) * 2;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        const size_t at = (static_cast<size_t>(y) * m_mapSize.x + rect.left) * 2;
        std::memcpy(to + at, from + at, rowFloats * sizeof(float));
    }
}

bool Warp::WriteRecord()
{
    const GRect& r = m_strokeRect;
    // A record is four int32 edges, then the rectangle's entries before the stroke from the
    // backup, then those after it from the map, 8 bytes an entry. For 10 x 5 entries that is 16 +
    // 50 * 16 = 816 bytes.
    const int64_t bytes = 16 + RectArea(r) * 16;
    const int64_t start = m_offsets[m_cursor];
    // Stream positions are 32-bit: a history that would grow past them is given up.
    if (start + bytes > INT_MAX || !m_history->Seek(static_cast<int>(start), 0))
        return false;
    const int32_t head[4] = {r.left, r.top, r.right, r.bottom};
    if (m_history->Write(head, sizeof head) != static_cast<int>(sizeof head))
        return false;
    if (r.right > r.left)
    {
        const int rowBytes = (r.right - r.left) * 8;
        for (const float* block :
             {static_cast<const float*>(m_backup.get()), static_cast<const float*>(m_map.get())})
            for (int y = r.top; y < r.bottom; ++y)
            {
                const float* row = block + (static_cast<size_t>(y) * m_mapSize.x + r.left) * 2;
                if (m_history->Write(row, rowBytes) != rowBytes)
                    return false;
            }
    }
    // Drops the offsets of undone records before adding the new end. With offsets 0, 816, 1632 and
    // one stroke undone, m_cursor is 1 again here: the new record has overwritten the one at 816,
    // and 0, 816 remain.
    m_offsets.resize(m_cursor + 1);
    m_offsets.push_back(start + bytes);
    return m_history->Tell() == start + bytes;
}

bool Warp::ReadRecord(int index, bool after)
{
    if (index < 0 || index + 1 >= static_cast<int>(m_offsets.size()))
        return false;
    const int64_t start = m_offsets[index];
    if (!m_history->Seek(static_cast<int>(start), 0))
        return false;
    int32_t head[4];
    if (m_history->Read(head, sizeof head) != static_cast<int>(sizeof head))
        return false;
    const GRect r(head[0], head[1], head[2], head[3]);
    const int64_t area = RectArea(r);
    if (start + 16 + area * 16 != m_offsets[index + 1])
        return false;
    if (area == 0)
        return true;
    if (r.left < 0 || r.top < 0 || r.right > m_mapSize.x || r.bottom > m_mapSize.y)
        return false;
    if (after && !m_history->Seek(static_cast<int>(start + 16 + area * 8), 0))
        return false;
    // The whole block is read before the map is touched, so half a record is never applied.
    std::unique_ptr<float[]> block = NewFloats(static_cast<size_t>(area) * 2);
    if (!block)
        return false;
    const int rowBytes = (r.right - r.left) * 8;
    const int rows = r.bottom - r.top;
    for (int i = 0; i < rows; ++i)
        if (m_history->Read(block.get() + static_cast<size_t>(i) * (r.right - r.left) * 2, rowBytes) !=
            rowBytes)
            return false;
    const size_t rowFloats = static_cast<size_t>(r.right - r.left) * 2;
    for (int i = 0; i < rows; ++i)
    {
        const size_t at = (static_cast<size_t>(r.top + i) * m_mapSize.x + r.left) * 2;
        std::memcpy(m_map.get() + at, block.get() + i * rowFloats, rowFloats * sizeof(float));
        // The backup follows the map, so it again holds the state before whichever stroke comes
        // next.
        std::memcpy(m_backup.get() + at, block.get() + i * rowFloats, rowFloats * sizeof(float));
    }
    return true;
}

void Warp::EndStroke()
{
    m_strokes->push_back(m_stroke);
    m_redo.clear();
    if (!IsReady())
        return;
    GRect changed = m_strokeRect;
    changed.left = std::max(changed.left, 0);
    changed.top = std::max(changed.top, 0);
    changed.right = std::min(changed.right, m_mapSize.x);
    changed.bottom = std::min(changed.bottom, m_mapSize.y);
    if (m_historyOk)
    {
        // WriteRecord takes the old entries from the backup, so it has to run before the backup is
        // brought up to date below.
        ++m_cursor;
        if (!WriteRecord())
            SwitchHistoryOff();
    }
    // Outside the stroke rectangle the backup already equals the map.
    CopyMapRect(m_backup.get(), m_map.get(), changed);
}

// Undo puts back the older block of record m_cursor, redo the newer block of the record after it.
// The stroke moves between m_strokes and m_redo in step with m_cursor. A request that cannot be
// met, even an undo with nothing left, turns the history off, so ask GetHistoryState first.
void Warp::UndoRedo(bool undo)
{
    if (!IsReady() || !m_historyOk)
        return;
    if (undo)
    {
        if (m_cursor < 0 || m_strokes->empty() || !ReadRecord(m_cursor, false))
        {
            SwitchHistoryOff();
            return;
        }
        m_redo.push_back(std::move(m_strokes->back()));
        m_strokes->pop_back();
        --m_cursor;
    }
    else
    {
        if (m_redo.empty() || !ReadRecord(m_cursor + 1, true))
        {
            SwitchHistoryOff();
            return;
        }
        m_strokes->push_back(std::move(m_redo.back()));
        m_redo.pop_back();
        ++m_cursor;
    }
}

void Warp::GetHistoryState(bool* canUndo, bool* canRedo, bool* canReset) const
{
    const bool on = m_historyOk && IsReady();
    // The first m_baseCount strokes came in through Replay and have no records, so they cannot be
    // undone: with 3 of them and 5 strokes in all, 2 undos are possible.
    const bool undo = on && m_baseCount < static_cast<int>(m_strokes->size());
    if (canUndo)
        *canUndo = undo;
    if (canRedo)
        *canRedo = on && !m_redo.empty();
    if (canReset)
        *canReset = on && (undo || m_baseCount != 0);
}

// A list passed in is adopted in place and its strokes count as base strokes; with null the
// current list is run again. Points go straight to ApplyPoint, so no records are written.
void Warp::Replay(WarpStrokeVector* strokes)
{
    if (strokes)
    {
        m_strokes = strokes;
        m_baseCount = static_cast<int>(strokes->size());
    }
    if (!IsReady())
        return;
    ResetMap();
    for (const WarpStroke& stroke : *m_strokes)
    {
        // The draw mode pulls from the previous position, so each stroke has to begin at its own
        // start and not where the last one ended.
        m_lastX = static_cast<int>(m_mapSize.x * stroke.startX);
        m_lastY = static_cast<int>(m_mapSize.y * stroke.startY);
        for (const WSP& p : stroke.points)
            ApplyPoint(stroke, p);
    }
    if (strokes && m_backup)
        std::memcpy(m_backup.get(), m_map.get(), FloatCount(m_mapSize.x, m_mapSize.y) * sizeof(float));
}

// ---- View

void Warp::SetView(const GPoint& size, uint32_t* buffer)
{
    m_viewSize = size;
    m_viewBuffer = buffer;
}

void Warp::SetZoom(double zoom)
{
    // Zoom is picture pixels per view pixel, so 2 shows the picture at half size.
    m_zoom = zoom;
    ClampCenter();
}

void Warp::ZoomAt(double zoom, const GPoint& p)
{
    if (m_pictureSize.x > 0 && m_pictureSize.y > 0)
    {
        // Keeps the picture point under p in place. With picture 1000, view 200, centre 0.5, p.x
        // 150 and zoom going from 2 to 1, the point is 500 + 50 * 2 = 600; the centre becomes
        // 0.55, and 550 + 50 * 1 is 600 again. ClampCenter may still shift it near an edge.
        m_centerX -= (p.x - m_viewSize.x * 0.5) * (zoom - m_zoom) / m_pictureSize.x;
        m_centerY -= (p.y - m_viewSize.y * 0.5) * (zoom - m_zoom) / m_pictureSize.y;
    }
    m_zoom = zoom;
    ClampCenter();
}

void Warp::FitToView()
{
    m_centerX = 0.5;
    m_centerY = 0.5;
    if (m_viewSize.x > 0 && m_viewSize.y > 0)
        m_zoom = std::max(static_cast<double>(m_pictureSize.x) / m_viewSize.x,
                          static_cast<double>(m_pictureSize.y) / m_viewSize.y);
}

void Warp::ClampCenter()
{
    auto clampAxis = [this](double& center, int picture, int view)
    {
        if (picture <= 0)
            return;
        if (view > picture / m_zoom)
        {
            center = 0.5;
            return;
        }
        // Half the visible stretch in picture pixels. Picture 1000, view 200 and zoom 2 give 200,
        // so a centre of 0.1 is moved to 0.2 and the view starts at the picture's edge.
        const double half = view * 0.5 * m_zoom;
        const double c = picture * center;
        if (c - half < 0)
            center = half / picture;
        else if (picture < c + half)
            center = 1.0 - half / picture;
    };
    clampAxis(m_centerX, m_pictureSize.x, m_viewSize.x);
    clampAxis(m_centerY, m_pictureSize.y, m_viewSize.y);
}

void Warp::GetScrollInfo(int info[6]) const
{
    auto axis = [this](int* out, int picture, int view, double center)
    {
        // Lengths here are in zoomed pixels. Picture 1000, zoom 2, view 200 and centre 0.5 give
        // range 500 and position 250 - 100 = 150; SetScrollX(150) leads back to (150 + 100) / 500
        // = 0.5.
        const int range = static_cast<int>(picture / m_zoom);
        out[0] = range;
        out[1] = view;
        out[2] = std::clamp(static_cast<int>(range * center - view * 0.5), 0, std::max(range, 0));
    };
    axis(info, m_pictureSize.x, m_viewSize.x, m_centerX);
    axis(info + 3, m_pictureSize.y, m_viewSize.y, m_centerY);
}

void Warp::SetScrollX(int position)
{
    const int range = static_cast<int>(m_pictureSize.x / m_zoom);
    if (range > 0)
        m_centerX = (position + m_viewSize.x * 0.5) / range;
}

void Warp::SetScrollY(int position)
{
    const int range = static_cast<int>(m_pictureSize.y / m_zoom);
    if (range > 0)
        m_centerY = (position + m_viewSize.y * 0.5) / range;
}

WSP Warp::ViewToMap(const GPoint& p) const
{
    WSP result;
    if (m_pictureSize.x <= 0 || m_pictureSize.y <= 0 || m_mapSize.x <= 0 || m_mapSize.y <= 0)
        return result;
    const float ax =
        static_cast<float>(m_pictureSize.x * m_centerX - m_viewSize.x * m_zoom * 0.5 + p.x * m_zoom);
    const float ay =
        static_cast<float>(m_pictureSize.y * m_centerY - m_viewSize.y * m_zoom * 0.5 + p.y * m_zoom);
    // Truncating picks a whole entry, and the clamp moves points outside the picture to the edge
    // entry. The result is a fraction of the map size: position 400.7 of 1000 becomes 0.4.
    const double cx = std::clamp(std::trunc(static_cast<double>(m_mapSize.x) * ax / m_pictureSize.x), 0.0,
                                 static_cast<double>(m_mapSize.x - 1));
    const double cy = std::clamp(std::trunc(static_cast<double>(m_mapSize.y) * ay / m_pictureSize.y), 0.0,
                                 static_cast<double>(m_mapSize.y - 1));
    result.x = static_cast<float>(cx / m_mapSize.x);
    result.y = static_cast<float>(cy / m_mapSize.y);
    return result;
}

WSP Warp::GetMapEntry(int x, int y) const
{
    if (!m_map || x < 0 || y < 0 || x >= m_mapSize.x || y >= m_mapSize.y)
        return WSP();
    const float* e = m_map.get() + (static_cast<size_t>(y) * m_mapSize.x + x) * 2;
    return WSP{e[0], e[1]};
}

// ---- Strokes

void Warp::BeginStroke(uint8_t mode, const GPoint& p)
{
    m_stroke = WarpStroke();
    // The brush size is in view pixels but stored as a fraction of the map's width, so its size on
    // screen does not depend on the zoom, within ApplyPoint's limits. Size 50 at zoom 2 on a map
    // 1000 wide gives 0.1, a radius of 100 entries.
    if (m_mapSize.x > 0)
        m_stroke.radius = m_size * m_zoom / m_mapSize.x;
    m_stroke.strength = m_strength;
    m_stroke.mode = mode;
    m_stroke.horizontal = m_horizontal;
    m_stroke.vertical = m_vertical;
    const WSP start = ViewToMap(p);
    m_stroke.startX = start.x;
    m_stroke.startY = start.y;
    m_lastX = static_cast<int>(m_mapSize.x * start.x);
    m_lastY = static_cast<int>(m_mapSize.y * start.y);
    // Starts inverted, as a base for the unions in AddPoint; a stroke without points keeps area 0
    // and its record is the header alone.
    m_strokeRect = GRect(m_mapSize.x - 1, m_mapSize.y - 1, 0, 0);
}

GRect Warp::AddPoint(const GPoint& p)
{
    const WSP point = ViewToMap(p);
    m_stroke.points.push_back(point);
    const GRect changed = ApplyPoint(m_stroke, point);
    m_strokeRect = m_strokeRect.Union(changed);
    return changed;
}

GRect Warp::ApplyPoint(const WarpStroke& stroke, const WSP& point)
{
    if (!IsReady())
        return GRect();
    const int tx = static_cast<int>(m_mapSize.x * point.x);
    const int ty = static_cast<int>(m_mapSize.y * point.y);
    const float r = static_cast<float>(std::clamp(m_mapSize.x * stroke.radius, 1.0, 1000.0));
    if (stroke.mode < ModeDraw || stroke.mode > ModeRemove)
        return GRect(); // no such mode: the stroke changes nothing
    if (stroke.mode != ModeDraw)
        return Dab(tx, ty, r, stroke);
    const float dx = static_cast<float>(tx - m_lastX);
    const float dy = static_cast<float>(ty - m_lastY);
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Enough dabs that they are at most a radius apart: distance 250 at radius 100 gives int(3.5)
    // = 3 steps of 83.3. The added 1 keeps n at least 1, so a point that did not move causes no
    // division by zero.
    const int n = static_cast<int>(distance / r + 1.0f);
    const float stepX = dx / n;
    const float stepY = dy / n;
    // Tracked in locals, because Dab sets m_lastX and m_lastY to its own centre, which is cut to
    // whole entries and may be moved in from the edge.
    float x = static_cast<float>(m_lastX);
    float y = static_cast<float>(m_lastY);
    GRect changed(m_mapSize.x, m_mapSize.y, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        x += stepX;
        y += stepY;
        changed = changed.Union(Dab(static_cast<int>(x), static_cast<int>(y), r, stroke));
    }
    return changed;
}

// Applies one brush print: except in the remove mode, each entry inside the circle takes the map's
// value at a position displaced by the mode's formula, so new shifts build on earlier ones.
// m_lastX and m_lastY must hold the previous centre, which the draw mode pulls from. Returns the
// bounding box, right and bottom exclusive.
GRect Warp::Dab(int tx, int ty, float r, const WarpStroke& stroke)
{
    const int W = m_mapSize.x;
    const int H = m_mapSize.y;
    const float quarter = r * 0.25f;
    // A quarter radius from the edges; a map narrower than half the brush keeps the centre inside.
    auto centre = [quarter](int t, int size)
    {
        // With 1000 entries and r = 100 the centre stays within 25 to 974. With 20 entries the
        // limits cross and give -6, which the clamp turns into 0.
        const float c = std::min(std::max(static_cast<float>(t), quarter), size - 1 - quarter);
        return std::clamp(static_cast<int>(c), 0, size - 1);
    };
    const int cx = centre(tx, W);
    const int cy = centre(ty, H);
    const int ir = static_cast<int>(r);
    const int left = cx >= r ? -ir : -cx;
    const int top = cy >= r ? -ir : -cy;
    const int right = W > cx + r ? ir : W - 1 - cx;
    const int bottom = H > cy + r ? ir : H - 1 - cy;
    const int64_t R2 = std::max<int64_t>(1, static_cast<int64_t>(r * r));
    const float s = stroke.strength * 0.01f;
    const float px = static_cast<float>(m_lastX);
    const float py = static_cast<float>(m_lastY);
    const float hMask = stroke.horizontal ? 1.0f : 0.0f;
    const float vMask = stroke.vertical ? 1.0f : 0.0f;
    const int mode = stroke.mode;
    float* map = m_map.get();
    float* scratch = m_scratch.get();
    ++m_dabCount;

    // Results go to the scratch first: SampleMap reads neighbouring entries of the map, and
    // writing in place would feed already shifted entries into later ones.
    for (int dy = top; dy <= bottom; ++dy)
    {
        const float* row = map + static_cast<size_t>(cy + dy) * W * 2;
        float* out = scratch + (static_cast<size_t>(dy + kMaxRadius) * kGrid + kMaxRadius) * 2;
        for (int dx = left; dx <= right; ++dx)
        {
            // The index into m_falloff; 1000 and up lies outside the circle. At r = 100, dx = 50
            // and dy = 0 it is 2500 * 1000 / 10000 = 250.
            const int64_t i = static_cast<int64_t>(dx * dx + dy * dy) * 1000 / R2;
            if (i >= 1000)
                continue;
            const float w = m_falloff[i];
            const float fdx = static_cast<float>(dx);
            const float fdy = static_cast<float>(dy);
            float* e = out + dx * 2;
            if (mode == ModeRemove)
            {
                // Moves the entry back toward its own position: at the centre with strength 100, a
                // is 0.8, so a fifth of the shift goes with each dab. A locked axis keeps its old
                // value.
                const float a = 1.0f - 0.2f * w * s;
                const float* old = row + (cx + dx) * 2;
                e[0] = stroke.horizontal ? (cx + dx) * (1.0f - a) + old[0] * a : old[0];
                e[1] = stroke.vertical ? (cy + dy) * (1.0f - a) + old[1] * a : old[1];
                continue;
            }
            float Dx = 0.0f;
            float Dy = 0.0f;
            switch (mode)
            {
            case ModeDraw:
            {
                // The source moves toward the previous centre, so the picture seems to follow the
                // pointer: with that centre 10 to the left and strength 100, the middle entry
                // reads from 6 further left.
                const float k = w * 0.6f * s;
                Dx = (px - cx) * k;
                Dy = (py - cy) * k;
                break;
            }
            case ModeGrow:
            {
                // Reading nearer to the centre enlarges what lies under the brush; the shrink mode
                // reads further out.
                const float k = w * 0.07f * s;
                Dx = -fdx * k;
                Dy = -fdy * k;
                break;
            }
            case ModeShrink:
            {
                const float k = w * 0.07f * s;
                Dx = fdx * k;
                Dy = fdy * k;
                break;
            }
            case ModeRotateRight:
            {
                // The shift is at right angles to the offset. Right of the centre it reads from
                // above, so with y pointing down the picture turns clockwise.
                const float k = w * 0.4f * s;
                Dx = fdy * k;
                Dy = -fdx * k;
                break;
            }
            case ModeRotateLeft:
            {
                const float k = w * 0.4f * s;
                Dx = -fdy * k;
                Dy = fdx * k;
                break;
            }
            case ModeDent:
            {
                // 5 * w passes pi at about w = 0.63, so the sign flips inside the brush: the outer
                // ring reads inward and the middle outward. The bump mode has the opposite sign.
                const float m = w * 0.2f * s;
                const float k = std::sin(5.0f * w) * (-1.5f * m);
                Dx = fdx * k;
                Dy = fdy * k;
                break;
            }
            case ModeBump:
            {
                const float m = w * 0.3f * s;
                const float k = std::sin(5.0f * w) * m;
                Dx = fdx * k;
                Dy = fdy * k;
                break;
            }
            case ModeWave:
            {
                const float m = w * 0.1f * s;
                const float k = std::sin(30.0f * w) * (-1.5f * m);
                Dx = fdx * k;
                Dy = fdy * k;
                break;
            }
            default: // explode
            {
                const float m = w * 0.1f * s;
                const float u = -fdx;
                const float v = -fdy;
                // atan covers half a turn, so the corrections below extend theta to a full one.
                // The sine of 25 * theta then gives 25 alternating pairs of sectors and joins up
                // without a step, as 25 is whole.
                double theta = u != 0.0f ? std::atan(static_cast<double>(v) / u) : M_PI / 2;
                if (v < 0 && u > 0)
                    theta += 2 * M_PI;
                if (v < 0 && u == 0)
                    theta += M_PI;
                if (u < 0)
                    theta += M_PI;
                const float k = std::sin(25.0f * static_cast<float>(theta)) * (-1.5f * m);
                Dx = fdx * k;
                Dy = fdy * k;
                break;
            }
            }
            const float qx = static_cast<float>(cx + dx) + Dx * hMask;
            const float qy = static_cast<float>(cy + dy) + Dy * vMask;
            // Beyond the map there is nothing to sample, so the position itself is stored, as an
            // unbent map continued outward would give.
            if (qx >= 0 && qx < W && qy >= 0 && qy < H)
                SampleMap(qx, qy, &e[0], &e[1]);
            else
            {
                e[0] = qx;
                e[1] = qy;
            }
        }
    }
    for (int dy = top; dy <= bottom; ++dy)
    {
        float* row = map + static_cast<size_t>(cy + dy) * W * 2;
        const float* in = scratch + (static_cast<size_t>(dy + kMaxRadius) * kGrid + kMaxRadius) * 2;
        for (int dx = left; dx <= right; ++dx)
        {
            // Must match the test of the first pass, or stale scratch entries of an earlier dab
            // would reach the map.
            if (static_cast<int64_t>(dx * dx + dy * dy) * 1000 / R2 >= 1000)
                continue;
            row[(cx + dx) * 2] = in[dx * 2];
            row[(cx + dx) * 2 + 1] = in[dx * 2 + 1];
        }
    }
    m_lastX = cx;
    m_lastY = cy;
    return GRect(cx + left, cy + top, cx + right + 1, cy + bottom + 1);
}

// Interpolates between neighbouring entries. In the default rounding mode 3.0 gives ix = 2 with fx
// = 1, which returns entry 3 exactly. Past the last entry fx exceeds 1 and the line is extended:
// 9.5 on an unbent map 10 wide gives 9.5.
void Warp::SampleMap(float x, float y, float* outX, float* outY) const
{
    const int W = m_mapSize.x;
    const int H = m_mapSize.y;
    // A map one entry wide or high has no second column or row: both reads take the one there is.
    const int ix = std::max(0, std::min(static_cast<int>(std::lrintf(x - 0.5f)), W - 2));
    const int iy = std::max(0, std::min(static_cast<int>(std::lrintf(y - 0.5f)), H - 2));
    const int ix1 = std::min(ix + 1, W - 1);
    const int iy1 = std::min(iy + 1, H - 1);
    const float fx = x - ix;
    const float fy = y - iy;
    const float* row0 = m_map.get() + static_cast<size_t>(iy) * W * 2;
    const float* row1 = m_map.get() + static_cast<size_t>(iy1) * W * 2;
    for (int c = 0; c < 2; ++c)
    {
        const float a = Lerp(row0[ix * 2 + c], row0[ix1 * 2 + c], fx);
        const float b = Lerp(row1[ix * 2 + c], row1[ix1 * 2 + c], fx);
        (c == 0 ? *outX : *outY) = Lerp(a, b, fy);
    }
}

// ---- Rendering

uint32_t Warp::SampleSource(float sx, float sy) const
{
    const int W = m_pictureSize.x;
    const int H = m_pictureSize.y;
    // Far outside the picture only the edge pixel counts; keeping the position near it keeps the
    // weights small and exact.
    if (!(sx >= -1.0f))
        sx = -1.0f;
    if (!(sx <= static_cast<float>(W)))
        sx = static_cast<float>(W);
    if (!(sy >= -1.0f))
        sy = -1.0f;
    if (!(sy <= static_cast<float>(H)))
        sy = static_cast<float>(H);
    const int rx = static_cast<int>(std::lrintf(sx - 0.5f));
    const int ry = static_cast<int>(std::lrintf(sy - 0.5f));
    // Outside the picture both columns are clamped to the same edge pixel, so even a negative
    // weight has no effect: sx = -1 gives ix = ix1 = 0 with fx = -1.
    const int ix = std::clamp(rx, 0, W - 1);
    const int iy = std::clamp(ry, 0, H - 1);
    const int ix1 = std::clamp(rx + 1, 0, W - 1);
    const int iy1 = std::clamp(ry + 1, 0, H - 1);
    const float fx = sx - ix;
    const float fy = sy - iy;
    const uint32_t* row0 = m_pixels + static_cast<size_t>(iy) * W;
    const uint32_t* row1 = m_pixels + static_cast<size_t>(iy1) * W;
    uint32_t n[4] = {row0[ix], row0[ix1], row1[ix], row1[ix1]};
    auto channel = [&](int shift)
    {
        const float a =
            Lerp(static_cast<float>(n[0] >> shift & 0xFF), static_cast<float>(n[1] >> shift & 0xFF), fx);
        const float b =
            Lerp(static_cast<float>(n[2] >> shift & 0xFF), static_cast<float>(n[3] >> shift & 0xFF), fx);
        return std::clamp(static_cast<int>(Lerp(a, b, fy)), 0, 255);
    };
    // Worked out before the neighbours are altered, since the replacement below copies their alpha
    // as well. Half way between opaque red and a transparent pixel, alpha is 127 while the colour
    // stays full red.
    const int alpha = channel(24);
    if (alpha == 0)
        return 0;
    if ((n[0] & n[1] & n[2] & n[3]) >> 24 == 0)
    {
        // Transparent neighbours take the colour of the first visible one, so they do not darken
        // the edge.
        uint32_t first = 0;
        for (uint32_t p : n)
            if (p >> 24)
            {
                first = p;
                break;
            }
        for (uint32_t& p : n)
            if ((p >> 24) == 0)
                p = first;
    }
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(channel(16)) << 16 |
           static_cast<uint32_t>(channel(8)) << 8 | static_cast<uint32_t>(channel(0));
}

// Without preview the whole result goes into pixels, and rect, viewRect and clear are ignored;
// pixels must not be the buffer given to Init, which is still being read. With preview the view
// buffer is drawn, limited to the view pixels that show rect when one is given.
void Warp::Render(bool preview, uint32_t* pixels, const GRect* rect, GRect* viewRect, bool clear)
{
    if (!IsReady())
        return;
    const int W = m_mapSize.x;
    const int H = m_mapSize.y;
    if (!preview)
    {
        if (!pixels)
            return;
        if (m_listener)
            m_listener->progressBegin(m_pictureSize.y - 1);
        for (int y = 0; y < m_pictureSize.y; ++y)
        {
            // At whole map positions the sampled map is the entry itself.
            const float* e = m_map.get() + static_cast<size_t>(y) * W * 2;
            uint32_t* out = pixels + static_cast<size_t>(y) * m_pictureSize.x;
            for (int x = 0; x < m_pictureSize.x; ++x, e += 2)
                out[x] = SampleSource(e[0], e[1]);
            if (m_listener)
                m_listener->progressStep(y);
        }
        if (m_listener)
            m_listener->progressEnd();
        return;
    }

    if (!m_viewBuffer || m_viewSize.x <= 0 || m_viewSize.y <= 0)
        return;
    const int VW = m_viewSize.x;
    const int VH = m_viewSize.y;
    const double z = m_zoom;
    // Picture position of the view's top left corner; negative when the picture is smaller than
    // the view, whose margins then get the background.
    const double ox = m_centerX * m_pictureSize.x - VW * z / 2;
    const double oy = m_centerY * m_pictureSize.y - VH * z / 2;
    const uint8_t bgB = m_background.blue >> 8;
    const uint8_t bgG = m_background.green >> 8;
    const uint8_t bgR = m_background.red >> 8;
    auto putBackground = [&](uint32_t* p)
    {
        auto* b = reinterpret_cast<uint8_t*>(p);
        b[0] = bgB;
        b[1] = bgG;
        b[2] = bgR;
    };
    if (clear)
        for (size_t i = 0; i < static_cast<size_t>(VW) * VH; ++i)
            putBackground(m_viewBuffer + i);

    GRect view(0, 0, VW, VH);
    if (rect)
    {
        GRect r = *rect;
        r.left = std::max(r.left, static_cast<int>(ox));
        r.right = std::min(r.right, static_cast<int>(VW * z + ox + 1));
        r.top = std::max(r.top, static_cast<int>(oy));
        r.bottom = std::min(r.bottom, static_cast<int>(VH * z + oy + 1));
        // Sampling reads two entries, so the view pixels between the entry before the rectangle
        // and half an entry past it show changed entries too.
        auto first = [z](double from, double o, int size)
        { return std::clamp(static_cast<int>(std::floor((from - 1 - o) / z)), 0, size); };
        auto end = [z](double to, double o, int size)
        { return std::clamp(static_cast<int>(std::floor((to + 0.5 - o) / z)) + 1, 0, size); };
        // At zoom 2 with no offset, a rectangle from 10 to 20 becomes the view pixels from 4 up to
        // but not including 11.
        view.left = first(r.left, ox, VW);
        view.right = end(r.right, ox, VW);
        view.top = first(r.top, oy, VH);
        view.bottom = end(r.bottom, oy, VH);
    }
    if (viewRect)
        *viewRect = view;
    // Holds 256 values each for red, green and blue, in that order. It is applied to the preview
    // alone, not to the result.
    const unsigned char* gamma = MonitorGammaTable.data();
    for (int vy = view.top; vy < view.bottom; ++vy)
    {
        const float my = static_cast<float>(vy * z + oy);
        uint32_t* row = m_viewBuffer + static_cast<size_t>(vy) * VW;
        for (int vx = view.left; vx < view.right; ++vx)
        {
            const float mx = static_cast<float>(vx * z + ox);
            if (!(mx >= 0 && mx < W && my >= 0 && my < H))
            {
                putBackground(row + vx);
                continue;
            }
            float sx;
            float sy;
            SampleMap(mx, my, &sx, &sy);
            const uint32_t c = SampleSource(sx, sy);
            const int alpha = static_cast<int>(c >> 24);
            const int r = gamma[c >> 16 & 0xFF];
            const int g = gamma[256 + (c >> 8 & 0xFF)];
            const int b = gamma[512 + (c & 0xFF)];
            auto* out = reinterpret_cast<uint8_t*>(row + vx);
            if (alpha == 255)
            {
                out[0] = static_cast<uint8_t>(b);
                out[1] = static_cast<uint8_t>(g);
                out[2] = static_cast<uint8_t>(r);
                continue;
            }
            // A checkerboard of 8 x 8 squares, fixed to the view, shows through transparent parts.
            // Alpha 128 and blue 200 over 144 give (144 * 127 + 128 * 200) / 255 = 172.
            const int grey = ((vx ^ vy) & 8) ? 255 : 144;
            out[0] = static_cast<uint8_t>((grey * (255 - alpha) + alpha * b) / 255);
            out[1] = static_cast<uint8_t>((grey * (255 - alpha) + alpha * g) / 255);
            out[2] = static_cast<uint8_t>((grey * (255 - alpha) + alpha * r) / 255);
        }
    }
}
