/*
 * Stamps a square tip along line segments, either into a layer's paint mask and pixels or into the
 * picture's selection. StrokeLine picks the maps for the mode, walks candidate points and passes
 * those lying far enough from the last dab through DabByMode to Dab or DabSelection. Both spread
 * the stamp over orbit positions and jittered dots by way of ForEachPosition. Last position, fade,
 * carried colour, colour walk and orbit state live in the brush and run on from one segment to the
 * next, so BeginStroke has to come before the first StrokeLine of a stroke.
 */
#include "Brush.h"

#include "ColorConv.h"
#include "Effect.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "ProgramRandom.h"
#include "Selection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// The fade is kept with eight fraction bits. Dab shifts them away, so this start value gives a
// factor of 255, which is full strength.
constexpr int kFullFade = 65280; // 255 x 256

// Saturates instead of wrapping, so 64-bit bounds beyond the int range end at the nearest int.
int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// An empty rectangle must drop out here: taking minima and maxima with its corners would stretch
// the result towards them.
GRect UniteBounds(const GRect& a, const GRect& b)
{
    const bool aEmpty = a.right <= a.left || a.bottom <= a.top;
    const bool bEmpty = b.right <= b.left || b.bottom <= b.top;
    if (aEmpty)
        return bEmpty ? GRect() : b;
    if (bEmpty)
        return a;
    return GRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Right and bottom are exclusive. On an empty rectangle, pixel (5, 7) gives 5, 7, 6, 8; pixel (3,
// 9) then widens that to 3, 7, 6, 10.
inline void Touch(GRect& r, int x, int y)
{
    if (r.right <= r.left)
    {
        r = GRect(x, y, x + 1, y + 1);
        return;
    }
    r.left = std::min(r.left, x);
    r.top = std::min(r.top, y);
    r.right = std::max(r.right, x + 1);
    r.bottom = std::max(r.bottom, y + 1);
}

// The parameters that size loops or index the orbit table, held in reach for blocks of damaged
// files; the block itself keeps what was read.
int Dots(const BrushParams& p)
{
    return std::clamp(p.dots, 1, 100);
}
// The lower limit of 1 also matters to BeginStroke, which divides 360 by this number.
int OrbitNum(const BrushParams& p)
{
    return std::clamp(p.orbitNum, 1, Brush::kMaxOrbits);
}
// The rest are held to the editor's ranges where they enter integer arithmetic, so that no value of
// a damaged file overflows it; values in range are used as they are.
int OrbitRadius(const BrushParams& p)
{
    return std::clamp(p.orbitRadius, 0, 100);
}
int Percent(int32_t v)
{
    return std::clamp(v, 0, 100);
}

} // namespace

// What the dabs of one segment write. Paint dabs address the layer's own maps; selection dabs
// the picture's selection, at the layer's position on the picture.
struct Brush::DabTarget
{
    unsigned char mode = DabPaint;
    int width = 0; // the layer's size, to which dabs are clipped
    int height = 0;
    Selection* mask = nullptr;
    // Null means that a dab changes the mask alone and leaves colour as it is.
    PixMapARGB32* fxPixels = nullptr;
    // The source that erasing blends back into fxPixels; StrokeLine drops fxPixels when erasing
    // finds no such source.
    PixMapARGB32* prePixels = nullptr;
    // When set, its bytes scale each dab's strength per pixel, so a half-selected pixel takes
    // about half the paint.
    const Selection* limit = nullptr;
    Selection* selection = nullptr;
    // Added to layer coordinates to get picture coordinates; used by selection dabs.
    GPoint offset;
    // Bounds of the pixels left non-zero, in the coordinates of the map being written. Mutable
    // because the dab methods take the target as const yet have to report back through it.
    mutable GRect touched;
};

Brush::Brush() : m_mask(1, 255)
{
    RebuildTip();
}

// With maskSize of at least 1, mask must hold maskSize x maskSize bytes. A null mask or a smaller
// size gives an all-zero mask with a side of at least 1. The header needs no terminating zero,
// since at most kNameLength bytes of it are read.
Brush::Brush(const BrushParams& params, const uint8_t* mask, const char* header) : m_params(params)
{
    const int n = std::max(params.maskSize, 1);
    m_params.maskSize = n;
    if (params.maskSize >= 1 && mask)
        m_mask.assign(mask, mask + size_t(n) * n);
    else
        m_mask.assign(size_t(n) * n, 0);
    if (header)
    {
        const char* end = static_cast<const char*>(std::memchr(header, 0, kNameLength));
        SetName(GString(std::string(header, end ? end : header + kNameLength).c_str()));
    }
    // The working tip's side of a file may be anything: the size takes it as a tip can have it,
    // so that the brush saves back as it was read.
    if (m_params.size == 0)
        m_params.size = std::clamp(m_params.tipSize, 1, kMaxSize);
    RebuildTip();
}

Brush::Brush(Brush&&) noexcept = default;
Brush& Brush::operator=(Brush&&) noexcept = default;
Brush::~Brush() = default;

// Goes through the parameter constructor, so the copy gets parameters, mask and name, but neither
// the listener nor the state of a running stroke.
std::unique_ptr<Brush> Brush::Clone() const
{
    return std::make_unique<Brush>(m_params, m_mask.data(), m_header);
}

// The name ends at the first dot, so "Soft.brush" is kept as "Soft". Clearing the whole header
// first keeps the tail of a longer old name from showing behind a shorter one.
void Brush::SetName(const GString& name)
{
    std::memset(m_header, 0, sizeof m_header);
    const char* text = name.GetData();
    for (int i = 0; i < kNameLength && text[i] && text[i] != '.'; ++i)
        m_header[i] = text[i];
}

// A name that fills all kNameLength bytes leaves no zero among them, hence the bounded search
// instead of reading up to a terminator.
GString Brush::GetName() const
{
    const char* end = static_cast<const char*>(std::memchr(m_header, 0, kNameLength));
    return GString(std::string(m_header, end ? end : m_header + kNameLength).c_str());
}

// The buffer must hold n x n bytes for the clamped n. Mask and tip take the same side, and the tip
// is rebuilt once both are set.
void Brush::SetTipMask(const uint8_t* bytes, int n)
{
    n = std::clamp(n, 1, kMaxSize);
    m_mask.assign(bytes, bytes + size_t(n) * n);
    m_params.maskSize = n;
    m_params.tipSize = n;
    RebuildTip();
}

// Setting the value already held does nothing, which spares a rebuild and a notification. The
// rebuild comes before the notification so that a listener finds the tip matching the new value.
void Brush::SetField(int32_t& field, int value, bool rebuild)
{
    if (field == value)
        return;
    field = value;
    if (rebuild)
        RebuildTip();
    NotifyChanged();
}

// Takes ownership and destroys the former listener. Null removes it, and NotifyChanged then does
// nothing.
void Brush::SetListener(Listener* listener)
{
    m_listener.reset(listener);
}

void Brush::NotifyChanged()
{
    if (m_listener)
        m_listener->Invoke(this);
}

// Puts back all that dabs carry along: full fade, the current paint colour as brush colour and as
// start of the colour walk, and the orbits at their full radius.
void Brush::BeginStroke()
{
    m_fadeAlpha = kFullFade;
    m_brushColor = g_pictureHost.GetPaintColor();
    const HSBFloat hsb = RGBToHSB((m_brushColor.red >> 8) / 255.0f, (m_brushColor.green >> 8) / 255.0f,
                                  (m_brushColor.blue >> 8) / 255.0f);
    m_walk[0] = hsb.hue;
    m_walk[1] = hsb.saturation;
    m_walk[2] = hsb.brightness;
    m_walkUp[0] = m_walkUp[1] = m_walkUp[2] = false;
    const int num = OrbitNum(m_params);
    for (int i = 0; i < num; ++i)
    {
        // Spreads the orbits evenly in whole degrees: three of them start at 0, 120 and 240.
        m_orbits[size_t(i)].angle = i * (360 / num);
        // Radii are held in 1/32 pixel so that they can grow by less than a pixel per dab;
        // NextOrbit shifts the fraction away.
        m_orbits[size_t(i)].radius = OrbitRadius(m_params) * 32;
        m_orbits[size_t(i)].growing = 0;
    }
    // Lets the first candidate of the stroke pass IsFarEnough and keeps the first dab from
    // smearing, as there is no earlier dab to pull from.
    m_hasLastPos = false;
}

// Takes the points as tip centres and widens their bounds by the furthest a dot can stray, plus
// one pixel and the effect's inflate. From (100, 100) to (150, 100) with tipSize 20, dotRadius 5,
// orbitRadius 10 and no effect, the margin is 16 and the result 74, 74, 176, 126. The sums run in
// 64 bits so that far-off points cannot overflow.
GRect Brush::GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const
{
    const int64_t w = m_params.tipSize / 2;
    int64_t l = int64_t(Percent(m_params.dotRadius)) + OrbitRadius(m_params) + 1;
    if (effect)
        l += std::max(effect->GetInflate(), 0);
    const int64_t ax0 = int64_t(from.x) - w, ay0 = int64_t(from.y) - w;
    const int64_t ax1 = int64_t(to.x) - w, ay1 = int64_t(to.y) - w;
    return GRect(ClampToInt(std::min(ax0, ax1) - l), ClampToInt(std::min(ay0, ay1) - l),
                 ClampToInt(std::max(ax0, ax1) + m_params.tipSize + l),
                 ClampToInt(std::max(ay0, ay1) + m_params.tipSize + l));
}

// The spacing is step percent of the tip's side, rounded down: step 25 with tipSize 30 gives 7
// pixels. A spacing that rounds to 0 lets all candidates pass. Squares are compared, so no root is
// needed.
bool Brush::IsFarEnough(int x, int y) const
{
    if (!m_hasLastPos)
        return true;
    const int64_t h = int64_t(std::clamp(m_params.step, 1, 5000)) * m_params.tipSize / 100;
    const int64_t dx = int64_t(m_lastX) - x, dy = int64_t(m_lastY) - y;
    return dx * dx + dy * dy >= h * h;
}

// Returns false, with nothing drawn, for an unknown mode or when the map to write is absent.
// Coordinates are the tip's top left corner on the layer. Spacing is measured from the last dab
// even if an earlier segment made it, so a stroke of many short segments is spaced like one long
// line.
bool Brush::StrokeLine(BV::Layer& layer, int x0, int y0, int x1, int y1, unsigned char mode, bool colour)
{
    DabTarget target;
    target.mode = mode;
    target.width = layer.GetWidth();
    target.height = layer.GetHeight();
    BV::Picture* picture = layer.GetPicture();
    if (mode == DabPaint || mode == DabErase)
    {
        target.mask = layer.GetPaintMask();
        if (!target.mask)
            return false;
        // A map of another size than the layer is only written where both overlap.
        target.width = std::min(target.width, target.mask->GetWidth());
        target.height = std::min(target.height, target.mask->GetHeight());
        if (colour)
        {
            target.fxPixels = layer.GetFxPixels();
            target.prePixels = layer.GetPixels(true);
            // Erasing colour means blending back towards these pixels; without them the mask alone
            // is lowered.
            if (mode == DabErase && !target.prePixels)
                target.fxPixels = nullptr;
            if (target.fxPixels)
            {
                target.width = std::min(target.width, target.fxPixels->GetWidth());
                target.height = std::min(target.height, target.fxPixels->GetHeight());
            }
            if (mode == DabErase && target.fxPixels)
            {
                target.width = std::min(target.width, target.prePixels->GetWidth());
                target.height = std::min(target.height, target.prePixels->GetHeight());
            }
        }
        // The limit is read with layer coordinates and no offset, so it applies to the layer of
        // index 0 alone. An empty selection sets no limit rather than blocking the paint.
        if (picture && layer.GetIndex() == 0)
        {
            const Selection* selection = picture->GetSelection();
            if (selection && !selection->IsEmpty())
            {
                target.limit = selection;
                target.width = std::min(target.width, selection->GetWidth());
                target.height = std::min(target.height, selection->GetHeight());
            }
        }
    }
    else if (mode == DabAddSelection || mode == DabSubtractSelection)
    {
        target.selection = picture ? picture->GetSelection() : nullptr;
        if (!target.selection)
            return false;
        target.offset = layer.GetPosition();
    }
    else
        return false;

    // Candidates from the start towards the end, the end excluded unless both coincide; the
    // minor coordinate follows in 16.16 fixed point.
    if (x0 == x1 && y0 == y1)
    {
        if (IsFarEnough(x0, y0))
            DabByMode(target, x0, y0);
    }
    else if (x0 == x1)
    {
        const int dir = y1 > y0 ? 1 : -1;
        for (int64_t y = y0; y != y1; y += dir)
            if (IsFarEnough(x0, static_cast<int>(y)))
                DabByMode(target, x0, static_cast<int>(y));
    }
    else if (std::llabs(int64_t(y1) - y0) < std::llabs(int64_t(x1) - x0))
    {
        const int dir = x1 > x0 ? 1 : -1;
        // The slope is y per x in 1/65536 pixel, and the shift below rounds down. From (0, 0) to
        // (4, 2) it is 32768, so x = 0, 1, 2, 3 gets y = 0, 0, 1, 1. Going left, dir turns the
        // sign of the step.
        const int64_t g = ((int64_t(y0) - y1) * 65536) / (int64_t(x0) - x1);
        int64_t fy = int64_t(y0) * 65536;
        for (int64_t x = x0; x != x1; x += dir, fy += g * dir)
        {
            const int y = static_cast<int>(fy >> 16);
            if (IsFarEnough(static_cast<int>(x), y))
                DabByMode(target, static_cast<int>(x), y);
        }
    }
    else
    {
        // Steep lines and exact diagonals land here. The divisor below cannot be zero: with y0
        // equal to y1 and x differing, the branch above is taken.
        const int dir = y1 > y0 ? 1 : -1;
        const int64_t g = ((int64_t(x0) - x1) * 65536) / (int64_t(y0) - y1);
        int64_t fx = int64_t(x0) * 65536;
        for (int64_t y = y0; y != y1; y += dir, fx += g * dir)
        {
            const int x = static_cast<int>(fx >> 16);
            if (IsFarEnough(x, static_cast<int>(y)))
                DabByMode(target, x, static_cast<int>(y));
        }
    }

    // Adding only grows the bounds by what was made non-zero; taking away may shrink them.
    Selection* written = target.mask ? target.mask : target.selection;
    // One of the two maps is set at this point, since the branches above return early without it.
    if (mode == DabPaint || mode == DabAddSelection)
        written->SetBoundingRect(UniteBounds(written->GetBoundingRect(), target.touched));
    else
        written->UpdateBounds();
    return true;
}

void Brush::DabByMode(const DabTarget& target, int x, int y)
{
    if (target.selection)
        DabSelection(target, x, y);
    else
        Dab(target, x, y);
}

// Moves a dot by a random whole angle and a random distance up to dotRadius. A distance of 10 at
// 90 degrees shifts it 10 pixels in x. As distance rather than area is drawn evenly, dots gather
// towards the centre.
GPoint Brush::JitterDot(const GPoint& p) const
{
    if (m_params.dotRadius <= 0)
        return p;
    const int d = ProgramRandom::Next() % (Percent(m_params.dotRadius) + 1);
    const double angle = (ProgramRandom::Next() % 360) * 0.017453292519943295;
    return GPoint(p.x + static_cast<int>(std::sin(angle) * d), p.y + static_cast<int>(std::cos(angle) * d));
}

// Gives the position of the current orbit, then turns and resizes that orbit for the next dab, and
// tells whether the position is to be stamped. The call that ends a dab reads one entry past the
// last orbit in use, so m_orbits must have an entry at index kMaxOrbits.
bool Brush::NextOrbit(const GPoint& centre, GPoint& position)
{
    Orbit& o = m_orbits[size_t(std::min(m_orbitIndex, kMaxOrbits))];
    const double a = o.angle * 0.017453292519943295;
    position = GPoint(centre.x + (static_cast<int>(std::sin(a) * o.radius) >> 5),
                      centre.y + (static_cast<int>(std::cos(a) * o.radius) >> 5));
    // The angle only matters modulo 360; keeping it there lets it turn for ever.
    o.angle = (o.angle + Percent(m_params.orbitRotSpeed)) % 360;
    const int speed = Percent(m_params.orbitSpeedGrow);
    const int g = o.growing ? speed : -speed;
    const int top = OrbitRadius(m_params) * 32;
    const int growAm = Percent(m_params.orbitGrowAm);
    // The radius swings between top - l and top, turning once it has passed either end. With
    // orbitRadius 50 and orbitGrowAm 25, top is 1600 and l is 400, so it moves between about 1200
    // and 1600, that is 37.5 to 50 pixels.
    const int l = (top && growAm) ? top * growAm / 100 : 0;
    o.radius += g;
    if (g > 0 && o.radius > top)
        o.growing = 0;
    else if (g <= 0 && o.radius < top - l)
        o.growing = 1;
    ++m_orbitIndex;
    return m_orbitIndex <= OrbitNum(m_params) && m_params.orbitsActive == 1;
}

// Calls stamp with each position of one dab. Three active orbits give the centre and three orbit
// positions, or the three alone when the centre is excluded; without active orbits the centre is
// stamped once. The flag is true for the first stamp alone.
template <class Stamp> void Brush::ForEachPosition(const GPoint& centre, Stamp stamp)
{
    m_orbitIndex = 0;
    GPoint position = centre;
    if (m_params.orbitsActive == 1 && m_params.centreExcluded == 1)
        NextOrbit(centre, position);
    for (bool first = true;; first = false)
    {
        stamp(position, first);
        if (!NextOrbit(centre, position))
            break;
    }
}

// Without colour variation the carried brush colour is returned, including what Dab picked up from
// the canvas. Otherwise hue, saturation and brightness walk within a range around the current
// paint colour, and the state in m_walk moves on with each call.
uint32_t Brush::GetDabColor()
{
    const BrushParams& p = m_params;
    if (p.dotHueMax == 0 && p.dotSatMax == 0 && p.dotBrightMax == 0)
        return m_brushColor.GetRGB();
    const GColor drawing = g_pictureHost.GetPaintColor();
    const HSBFloat base =
        RGBToHSB((drawing.red >> 8) / 255.0f, (drawing.green >> 8) / 255.0f, (drawing.blue >> 8) / 255.0f);
    const float centre[3] = {base.hue, base.saturation, base.brightness};
    const float limit[3] = {360.0f, 1.0f, 1.0f};
    const int fields[3] = {std::clamp(p.dotHueMax, 0, 255), std::clamp(p.dotSatMax, 0, 255),
                           std::clamp(p.dotBrightMax, 0, 255)};
    const int speed[3] = {Percent(p.dotHue), Percent(p.dotSat), Percent(p.dotBright)};
    // A field of 255 spans the whole scale. With dotHueMax 51 the hue may stray 72 degrees, so
    // around 120 it stays between 48 and 192. Ranges are cut at the ends of the scale, so hue does
    // not wrap round.
    const float range[3] = {fields[0] * 360.0f / 255, fields[1] / 255.0f, fields[2] / 255.0f};
    const float unit[3] = {0.1f, 0.002f, 0.002f};
    for (int c = 0; c < 3; ++c)
    {
        const float lo = std::max(0.0f, centre[c] - range[c]);
        const float hi = std::min(limit[c], centre[c] + range[c]);
        float& v = m_walk[c];
        if (p.dotLinear == 1)
        {
            if (!speed[c])
                continue;
            // A steady walk that turns at the limits: speed 50 moves the hue by 5 degrees per dab.
            // Speed 0 leaves the component where it is.
            v += (m_walkUp[c] ? 1 : -1) * speed[c] * unit[c];
            if (v > hi)
            {
                v = hi;
                m_walkUp[c] = false;
            }
            else if (v < lo)
            {
                v = lo;
                m_walkUp[c] = true;
            }
        }
        else
        {
            // A random step up or down from the last value, not from the centre, so neighbouring
            // dabs stay related while the limits hold the walk in.
            float d = float(ProgramRandom::Next() % (fields[c] + 1));
            d = c == 0 ? d * 360.0f / 255 : d / 255;
            if (ProgramRandom::Next() % 2)
                v = std::min(v + d, hi);
            else
                v = std::max(v - d, lo);
        }
    }
    const RGBFloat rgb = HSBToRGB(std::clamp(m_walk[0], 0.0f, 360.0f), m_walk[1], m_walk[2]);
    auto pack = [](float f) { return uint32_t(std::clamp(static_cast<int>(f * 255), 0, 255)); };
    return pack(rgb.red) << 16 | pack(rgb.green) << 8 | pack(rgb.blue);
}

// Makes one dab: smears the pixels under the last dab, stamps colour and mask at all positions,
// then fades the brush and mixes the colour for the next dab. The smear must come first because it
// needs the previous position.
void Brush::Dab(const DabTarget& target, int x, int y)
{
    const bool erase = target.mode == DabErase;
    const uint32_t c = GetDabColor();
    const int dab[3] = {int(c & 0xff), int(c >> 8 & 0xff), int(c >> 16 & 0xff)}; // B, G, R
    const int n = m_params.tipSize;
    const uint8_t* tip = m_tip.data();
    const int W = target.width, H = target.height;
    const uint8_t* limit = target.limit ? target.limit->GetBits() : nullptr;
    const int lw = target.limit ? target.limit->GetWidth() : 0;
    auto limitAt = [&](int px, int py) { return int(limit[size_t(py) * lw + size_t(px)]); };

    const int smear = std::clamp(m_params.smear, 0, 100);
    int paintAmount = 0;
    if (target.fxPixels)
    {
        // Smear and paint share the strength: smear 40 leaves 153 for paint and 102 for smearing.
        // Jittered dots or orbits turn smearing off and paint in full.
        paintAmount = (100 - smear) * 255 / 100;
        if (m_params.dotRadius > 0 || m_params.orbitsActive == 1)
            paintAmount = 255;
        else if (smear > 0 && m_hasLastPos)
        {
            // Pull the pixels under the last dab along, in the order that reads each source before
            // it is overwritten.
            const int smearAmount = smear * 255 / 100;
            // Moving left, each source lies to the right of its destination, so ascending columns
            // read it before it is changed; moving right needs the reverse. Rows follow the same
            // rule.
            const int di = x < m_lastX ? 1 : -1, dj = y < m_lastY ? 1 : -1;
            for (int jj = 0; jj < n; ++jj)
            {
                const int j = dj > 0 ? jj : n - 1 - jj;
                const int py = y + j;
                if (py < 0 || py >= H)
                    continue;
                for (int ii = 0; ii < n; ++ii)
                {
                    const int i = di > 0 ? ii : n - 1 - ii;
                    const int px = x + i;
                    if (px < 0 || px >= W)
                        continue;
                    int k = tip[size_t(j) * n + i] * smearAmount / 255;
                    if (limit)
                        k = k * limitAt(px, py) / 255;
                    // Sources beyond the edge are held to the nearest edge pixel, so smearing in
                    // from outside repeats the border.
                    const int sx = std::clamp(m_lastX + i, 0, W - 1), sy = std::clamp(m_lastY + j, 0, H - 1);
                    const auto* s = reinterpret_cast<const uint8_t*>(target.fxPixels->GetPixelPtr(sx, sy));
                    auto* d = reinterpret_cast<uint8_t*>(target.fxPixels->GetPixelPtr(px, py));
                    // Adding 255 before the shift keeps the ends exact: k = 0 leaves the channel
                    // as it was and k = 255 copies the source. The fourth byte is not smeared.
                    for (int ch = 0; ch < 3; ++ch)
                        d[ch] = static_cast<uint8_t>((s[ch] * k + d[ch] * (255 - k) + 255) >> 8);
                }
            }
        }
    }

    // Stores the dab's own position, before orbits and jitter, as the base for spacing and the
    // next smear.
    m_hasLastPos = true;
    m_lastX = x;
    m_lastY = y;
    const int f = m_fadeAlpha >> 8;
    const bool pickUp = !erase && m_params.change > 0;
    int64_t sumW = 0, sumC[3] = {0, 0, 0};
    uint8_t* mask = target.mask->GetBits();
    const int mw = target.mask->GetWidth();
    const int dots = Dots(m_params);

    ForEachPosition(
        GPoint(x, y),
        [&](const GPoint& position, bool firstPosition)
        {
            for (int dot = 0; dot < dots; ++dot)
            {
                const GPoint p = JitterDot(position);
                // The canvas colour is sampled under the first dot of the first position alone, so
                // further dots and orbits do not weigh in.
                const bool sums = pickUp && firstPosition && dot == 0;
                for (int j = 0; j < n; ++j)
                {
                    const int64_t py = int64_t(p.y) + j;
                    if (py < 0 || py >= H)
                        continue;
                    for (int i = 0; i < n; ++i)
                    {
                        const int64_t px = int64_t(p.x) + i;
                        if (px < 0 || px >= W)
                            continue;
                        const int t = tip[size_t(j) * n + i];
                        // w is the colour weight and m the mask weight; smear lowers only w. With
                        // t = 128, paintAmount 153 and no fade, w is 76 while m stays 128.
                        int w = (t * paintAmount / 255) * f / 255;
                        int m = t * f / 255;
                        if (limit)
                        {
                            const int s = limitAt(int(px), int(py));
                            w = w * s / 255;
                            m = m * s / 255;
                        }
                        uint8_t& v = mask[size_t(py) * mw + size_t(px)];
                        v = static_cast<uint8_t>(erase ? std::max(0, v - m) : std::min(255, v + m));
                        if (v)
                            Touch(target.touched, int(px), int(py));
                        if (!target.fxPixels)
                            continue;
                        auto* d = reinterpret_cast<uint8_t*>(target.fxPixels->GetPixelPtr(int(px), int(py)));
                        const uint8_t* src = nullptr;
                        if (erase)
                            src = reinterpret_cast<const uint8_t*>(
                                target.prePixels->GetPixelPtr(int(px), int(py)));
                        for (int ch = 0; ch < 3; ++ch)
                        {
                            const int sv = src ? src[ch] : dab[ch];
                            int r = (w * sv + (255 - w) * d[ch] + 255) >> 8;
                            // Low weights would stall through rounding: with w = 1, a channel of
                            // 100 and a target of 200 the blend gives 100 again. The nudge by one
                            // makes it 101, so repeated dabs still reach the target and cannot
                            // pass it.
                            if (w > 0 && r == d[ch])
                                r += sv > d[ch] ? 1 : (sv < d[ch] ? -1 : 0);
                            d[ch] = static_cast<uint8_t>(r);
                        }
                        d[3] = static_cast<uint8_t>(std::min(255, d[3] + m));
                        if (sums)
                        {
                            // Sums the blended pixels weighted by w, so the average includes the
                            // paint just laid down.
                            sumW += w;
                            for (int ch = 0; ch < 3; ++ch)
                                sumC[ch] += int64_t(w) * d[ch];
                        }
                    }
                }
            }
        });

    // The fade drops once per dab, however many dots were stamped. With fader 100 the factor goes
    // from 255 to 254 after the first dab. Below one whole step it becomes 0, after which dabs add
    // neither colour nor mask; smearing does not depend on it.
    m_fadeAlpha = m_fadeAlpha > 255 ? std::max(m_fadeAlpha - Percent(m_params.fader), 0) : 0;

    if (!erase && m_params.change >= 1)
    {
        const int change = std::min(m_params.change, 100), hold = std::clamp(m_params.hold, 0, 100);
        const GColor drawing = g_pictureHost.GetPaintColor();
        const int drawn[3] = {drawing.blue >> 8, drawing.green >> 8, drawing.red >> 8};
        int out[3];
        for (int ch = 0; ch < 3; ++ch)
        {
            // Mixes the colour for the next dab: change pulls it towards the canvas, hold back
            // towards the paint colour. From 200 over an average of 100, change 50 gives 150, and
            // hold 20 with paint colour 200 brings it to 160. If nothing was weighed, the dab's
            // own colour stands in for the average.
            const int average = sumW ? static_cast<int>(sumC[ch] / sumW) : dab[ch];
            int v = std::min(255, (dab[ch] * (100 - change) + change * average) / 100);
            v = std::min(255, (v * (100 - hold) + hold * drawn[ch]) / 100);
            out[ch] = v;
        }
        m_brushColor.SetARGB(uint32_t(out[2]) << 16 | uint32_t(out[1]) << 8 | uint32_t(out[0]));
    }
}

// Adds the tip to the selection or takes it away at full strength; fade, smear and colour play no
// part. Dots that overlap within a dab build up.
void Brush::DabSelection(const DabTarget& target, int x, int y)
{
    m_hasLastPos = true;
    m_lastX = x;
    m_lastY = y;
    // The selection has the picture's grid: layer positions are moved by the layer's position
    // and clipped to both the layer and the selection, so an object never writes outside them.
    Selection& sel = *target.selection;
    const int sw = sel.GetWidth(), sh = sel.GetHeight();
    uint8_t* bits = sel.GetBits();
    const bool subtract = target.mode == DabSubtractSelection;
    const int n = m_params.tipSize;
    const uint8_t* tip = m_tip.data();
    const int dots = Dots(m_params);
    ForEachPosition(GPoint(x, y),
                    [&](const GPoint& position, bool)
                    {
                        for (int dot = 0; dot < dots; ++dot)
                        {
                            const GPoint p = JitterDot(position);
                            for (int j = 0; j < n; ++j)
                            {
                                const int64_t ly = int64_t(p.y) + j;
                                // A layer at x = -10 turns its column 5 into picture column -5,
                                // which is skipped although it lies on the layer.
                                const int64_t py = ly + target.offset.y;
                                if (ly < 0 || ly >= target.height || py < 0 || py >= sh)
                                    continue;
                                for (int i = 0; i < n; ++i)
                                {
                                    const int64_t lx = int64_t(p.x) + i;
                                    const int64_t px = lx + target.offset.x;
                                    if (lx < 0 || lx >= target.width || px < 0 || px >= sw)
                                        continue;
                                    uint8_t& v = bits[size_t(py) * sw + size_t(px)];
                                    const int t = tip[size_t(j) * n + i];
                                    // Saturates at both ends: 200 with a tip value of 100 becomes
                                    // 255 when adding and 100 when subtracting.
                                    v = static_cast<uint8_t>(subtract ? std::max(0, v - t)
                                                                      : std::min(255, v + t));
                                    if (v)
                                        Touch(target.touched, int(px), int(py));
                                }
                            }
                        }
                    });
}
