#include "EffectQuickPreview.h"

#include "TPicFrame.h"

#include "Effect.h"
#include "InternEffect.h"
#include "Layer.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "Selection.h"
#include "TTimer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// The timer's tick comes once the waiting input is handled; the shortest interval the timer has.
constexpr unsigned kRequestDelay = 1;

// The layer columns (or rows) that the window's columns sample inside [first, last), in window
// order, each once. origin: the layer's position in the picture.
std::vector<int> SampledLines(int64_t step, int64_t offset, int windowSize, int origin, int first, int last)
{
    std::vector<int> lines;
    for (int w = 0; w < windowSize; ++w)
    {
        const int line = int((w * step + offset) >> 16) - origin;
        if (line < first)
            continue;
        if (line >= last)
            break;
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

EffectQuickPreview::EffectQuickPreview(std::function<void()> run)
    : m_run(std::move(run)), m_timer(std::make_unique<TTimer>(nullptr))
{
    m_timer->SetEnabled(false);
    m_timer->SetInterval(kRequestDelay);
    m_timer->OnTimer = [this](TObject*)
    {
        m_timer->SetEnabled(false);
        if (m_run)
            m_run();
    };
}

EffectQuickPreview::~EffectQuickPreview() = default;

void EffectQuickPreview::Request()
{
    m_timer->SetEnabled(true);
}

bool EffectQuickPreview::IsRequested() const
{
    return m_timer->GetEnabled();
}

void EffectQuickPreview::Cancel()
{
    m_timer->SetEnabled(false);
}

bool EffectQuickPreview::Sample(BV::Layer& layer, const PictureView::Mapping& mapping,
                                const GPoint& clientSize, std::vector<int>& columns, std::vector<int>& rows,
                                GRect& shown)
{
    const GRect origin = layer.GetRect();
    const GRect area = layer.GetEffectRect().Intersect(GRect::FromSize(layer.GetSize()));
    columns = SampledLines(mapping.step, mapping.xOffset, clientSize.x, origin.left, area.left, area.right);
    rows = SampledLines(mapping.step, mapping.yOffset, clientSize.y, origin.top, area.top, area.bottom);
    if (columns.empty() || rows.empty())
        return false;
    shown = GRect(columns.front(), rows.front(), columns.back() + 1, rows.back() + 1);
    return true;
}

void EffectQuickPreview::TakeMaps(const GPoint& size, bool withMask)
{
    // Fresh storage costs its first touch of every page, a tenth of a second and more for a
    // window's worth: the maps stay for the next move of the slider.
    if (!m_source || m_source->GetWidth() != size.x || m_source->GetHeight() != size.y)
    {
        m_source.reset();
        m_rendered.reset();
        m_source = std::make_unique<PixMapARGB32>(size);
        m_rendered = std::make_unique<PixMapARGB32>(size);
    }
    if (!withMask)
        m_mask.reset();
    else if (!m_mask || m_mask->GetWidth() != size.x || m_mask->GetHeight() != size.y)
        m_mask = std::make_unique<PixChannel>(size);
}

void EffectQuickPreview::Prepare(TPicFrame& frame, BV::Layer& layer)
{
    Prepare(layer, PictureView::MakeMapping(frame.GetZoom(), frame.GetScrollPositions()),
            frame.GetSkinClientSize());
}

void EffectQuickPreview::Prepare(BV::Layer& layer, const PictureView::Mapping& mapping,
                                 const GPoint& clientSize)
{
    std::vector<int> columns, rows;
    GRect shown;
    // At 100 % and above the layer's own maps are rendered into: nothing to ready.
    if (!layer.GetEffect() || layer.GetEffect()->GetId() == kEffectIdPaint || mapping.step <= 0x10000 ||
        !Sample(layer, mapping, clientSize, columns, rows, shown))
        return;
    try
    {
        TakeMaps(GPoint(int(columns.size()), int(rows.size())), layer.GetEffectMask() != nullptr);
    }
    catch (...)
    {
        // Without memory now, the first move tries again.
        Release();
        return;
    }
    // Every page touched once now, while the session starts, and not on the first move.
    m_source->Fill(GColor());
    m_rendered->Copy(*m_source);
}

void EffectQuickPreview::Release()
{
    m_source.reset();
    m_rendered.reset();
    m_mask.reset();
}

GRect EffectQuickPreview::Render(BV::Layer& layer, const PictureView::Mapping& mapping,
                                 const GPoint& clientSize)
{
    Effect* effect = layer.GetEffect();
    PixMapARGB32* pixels = layer.GetPixels(false);
    PixMapARGB32* before = layer.GetPixels(true);
    // The painting effect's pixels come from the brush, not from a render.
    if (!effect || effect->GetId() == kEffectIdPaint || !pixels || !before)
        return GRect();
    const GRect origin = layer.GetRect();
    std::vector<int> columns, rows;
    GRect shown;
    if (!Sample(layer, mapping, clientSize, columns, rows, shown))
        return GRect();
    Selection* mask = layer.GetEffectMask();
    if (mapping.step <= 0x10000)
    {
        // Every visible pixel is sampled: the visible part rendered as usual is as cheap.
        layer.ApplyEffect(shown, mask);
        return shown + origin.GetTopLeft();
    }

    // The sampled pixels side by side: the effect sees the picture as the window shows it.
    const GPoint size(int(columns.size()), int(rows.size()));
    try
    {
        TakeMaps(size, mask != nullptr);
    }
    catch (...)
    {
        // No memory for a preview: the undo step's render still comes.
        Release();
        return GRect();
    }
    PixMapARGB32& source = *m_source;
    PixMapARGB32& rendered = *m_rendered;
    PixChannel* sampledMask = m_mask.get();
    const int maskWidth = mask ? mask->GetWidth() : 0, maskHeight = mask ? mask->GetHeight() : 0;
    for (int j = 0; j < size.y; ++j)
    {
        const uint32_t* from = before->GetPixelPtr(0, rows[j]);
        uint32_t* to = source.GetPixelPtr(0, j);
        for (int i = 0; i < size.x; ++i)
            to[i] = from[columns[i]];
        if (!mask)
            continue;
        unsigned char* maskRow = sampledMask->GetBits() + size_t(j) * size.x;
        for (int i = 0; i < size.x; ++i)
            // A smaller mask reads 0 beyond its edge, as in the layer's compose step.
            maskRow[i] = rows[j] < maskHeight && columns[i] < maskWidth
                             ? mask->GetBits()[size_t(rows[j]) * maskWidth + columns[i]]
                             : 0;
    }
    rendered.Copy(source);
    // In bands below the size at which an effect reports progress and keeps a copy of its rows to
    // put back when cancelled: a preview of a few hundredths of a second needs neither, and the
    // copy's fresh memory on every move would cost more than the render.
    const int bandRows = std::max(1, int(InternEffect::kProgressArea / std::max(1, size.x)));
    for (int top = 0; top < size.y; top += bandRows)
        effect->Apply(GRect(0, top, size.x, std::min(size.y, top + bandRows)), rendered, source, sampledMask);
    effect->ProgressEnd();
    rendered.Compose(source, rendered, sampledMask, layer.GetFxMixTransparency(), layer.GetFxMixOp(), 0, 0,
                     size.x, size.y);
    for (int j = 0; j < size.y; ++j)
    {
        const uint32_t* from = rendered.GetPixelPtr(0, j);
        uint32_t* to = pixels->GetPixelPtr(0, rows[j]);
        for (int i = 0; i < size.x; ++i)
            to[columns[i]] = from[i];
    }
    return shown + origin.GetTopLeft();
}

bool EffectQuickPreview::RenderInFrame(TPicFrame& frame, BV::Layer& layer)
{
    const GRect changed = Render(layer, PictureView::MakeMapping(frame.GetZoom(), frame.GetScrollPositions()),
                                 frame.GetSkinClientSize());
    if (changed.IsEmpty())
        return false;
    frame.ShowChangedArea(changed, true);
    return true;
}
