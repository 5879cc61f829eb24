/*
 * Applies a built-in effect to a rectangle of pixels and answers the parameter questions from the
 * effect's table. Apply clips the rectangle, handles neutral parameters by a plain colour copy and
 * otherwise calls Render, with a backup of the rows when the render is large and shows progress.
 * Render reports through ProgressStep, whose answer depends on m_cancelAllowed, so a stop is only
 * passed on while Apply holds a usable backup. The parameter methods walk GetParams in table
 * order; saving, loading, describing and taking back values therefore agree without any further
 * bookkeeping. InitParams comes before normal use, as it fills the stored sets and ends the
 * notification lock.
 */
#include "InternEffect.h"

#include "InternEffectPanel.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace
{
// The rectangle within the maps; none when the maps do not fit each other.
std::optional<GRect> FitRect(const GRect& rect, const PixMapARGB32& destination, const PixMapARGB32& source,
                             const PixChannel* mask)
{
    const int w = destination.GetWidth();
    const int h = destination.GetHeight();
    if (source.GetWidth() != w || source.GetHeight() != h || !destination.GetBits() || !source.GetBits())
        return std::nullopt;
    if (mask && (mask->GetWidth() != w || mask->GetHeight() != h || !mask->GetBits()))
        return std::nullopt;
    // Clipping can leave an empty or inverted rectangle: columns 120 to 150 on a map 100 wide give
    // left 120 and right 100. Apply tests for that before it uses the size.
    const GRect n = rect.Normalized();
    return GRect(std::max(n.left, 0), std::max(n.top, 0), std::min(n.right, w), std::min(n.bottom, h));
}

long long Area(const GRect& r)
{
    // Widened before the multiplication, since 50000 x 50000 pixels no longer fit a 32-bit int.
    return (long long)(r.right - r.left) * (r.bottom - r.top);
}

// What a cancellable render may overwrite, kept so that a cancel can put it back. A row that holds
// the source's pixels (as a layer's effect maps do before their first render) is taken back from
// the source; the other rows are copied into one block of the memory service, made at the first
// such row and left uncleared: its huge pages are touched only where rows are copied, and the
// block of one application is reused by the next.
class RowBackup
{
  public:
    // Needs a rectangle that is not empty and lies within both maps, as the sizes are converted to
    // unsigned and the rows are read directly.
    RowBackup(const PixMapARGB32& destination, const PixMapARGB32& source, const GRect& r)
        : m_rect(r), m_rowPixels(size_t(r.right - r.left)), m_fromSource(size_t(r.bottom - r.top), 0)
    {
        const size_t rowBytes = m_rowPixels * sizeof(uint32_t);
        // A render in place has no other source to take rows from.
        const bool inPlace = destination.GetBits() == source.GetBits();
        for (int y = r.top; y < r.bottom; ++y)
        {
            const uint32_t* row = destination.GetPixelPtr(r.left, y);
            // In place the comparison would match every row with itself and save nothing, so all
            // rows are copied then.
            if (!inPlace && std::memcmp(row, source.GetPixelPtr(r.left, y), rowBytes) == 0)
            {
                m_fromSource[size_t(y - r.top)] = 1;
                continue;
            }
            // Returning here leaves m_ok false, which makes Apply run the render without the
            // possibility to cancel.
            if (!m_rows && !MakeBlock())
                return;
            // Each row has the slot of its own index, even when earlier rows were not copied, so
            // Restore finds it without a second table.
            std::memcpy(m_rows + size_t(y - r.top) * m_rowPixels, row, rowBytes);
        }
        // Also reached when no row needed copying. m_rows is still null then, and Restore does not
        // read it because every row is marked as the source's.
        m_ok = true;
    }

    // m_service is set only while the block belongs to the memory service; a block from the heap
    // is freed by m_heap instead.
    ~RowBackup()
    {
        if (m_service && m_rows)
            m_service->Release(m_rows, uint32_t(m_bytes));
    }

    // A copy would release the same block a second time.
    RowBackup(const RowBackup&) = delete;
    RowBackup& operator=(const RowBackup&) = delete;

    // False when memory for the copied rows ran out: the render then cannot be undone.
    bool Ok() const { return m_ok; }

    // Call only when Ok is true and with the same maps as in the constructor. The source must not
    // have changed since, because the marked rows exist nowhere else.
    void Restore(const PixMapARGB32& destination, const PixMapARGB32& source) const
    {
        const size_t rowBytes = m_rowPixels * sizeof(uint32_t);
        for (int y = m_rect.top; y < m_rect.bottom; ++y)
        {
            const size_t i = size_t(y - m_rect.top);
            const uint32_t* from =
                m_fromSource[i] ? source.GetPixelPtr(m_rect.left, y) : m_rows + i * m_rowPixels;
            std::memcpy(destination.GetPixelPtr(m_rect.left, y), from, rowBytes);
        }
    }

  private:
    bool MakeBlock()
    {
        // Room for all rows of the rectangle, not just those still to be copied: 1000 x 500 pixels
        // take 2,000,000 bytes.
        m_bytes = m_rowPixels * m_fromSource.size() * sizeof(uint32_t);
        m_service = PixMapARGB32::GetMemSrv();
        // The service takes a 32-bit size, so larger blocks, or all blocks when there is no
        // service, come from the heap. When the service itself has no memory, the heap is not
        // tried.
        if (m_service && m_bytes <= UINT32_MAX)
        {
            m_rows = static_cast<uint32_t*>(m_service->AllocateUncleared(uint32_t(m_bytes)));
            if (!m_rows)
                m_service = nullptr;
            return m_rows != nullptr;
        }
        m_service = nullptr;
        // The nothrow form turns a lack of memory into a null pointer, and thus into Ok being
        // false, instead of an exception in the middle of Apply.
        m_heap.reset(new (std::nothrow) uint32_t[m_bytes / sizeof(uint32_t)]);
        m_rows = m_heap.get();
        return m_rows != nullptr;
    }

    GRect m_rect;
    size_t m_rowPixels;
    // Per row: 1 when the source holds it.
    std::vector<uint8_t> m_fromSource;
    // Points into the service's block or into m_heap; null until the first row has to be copied.
    uint32_t* m_rows = nullptr;
    size_t m_bytes = 0;
    MemSrv* m_service = nullptr;
    std::unique_ptr<uint32_t[]> m_heap;
    bool m_ok = false;
};
} // namespace

InternEffect::InternEffect() : m_env(this) {}

InternEffect::~InternEffect()
{
    // Done in the body, while every member of this base still exists; left to the compiler, the
    // members declared after m_panel would go first.
    m_panel.reset();
}

int InternEffect::Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    const std::optional<GRect> fitted = FitRect(rect, destination, source, mask);
    if (!fitted)
        return kEffectFailed;
    const GRect r = *fitted;
    if (r.right <= r.left || r.bottom <= r.top)
        return kEffectDone;
    if (IsNeutral())
    {
        // Only the low 24 bits come from the source: 0x80112233 in the destination and 0xFF445566
        // in the source give 0x80445566.
        for (int y = r.top; y < r.bottom; ++y)
        {
            uint32_t* d = destination.GetPixelPtr(r.left, y);
            const uint32_t* s = source.GetPixelPtr(r.left, y);
            for (int x = r.left; x < r.right; ++x, ++d, ++s)
                *d = (*d & 0xFF000000u) | (*s & 0x00FFFFFFu);
        }
        return kEffectDone;
    }
    // Only renders large enough to report progress, with the progress display on, can be
    // cancelled; they keep the rows they may overwrite so that a cancelled render leaves the
    // picture as it was. Without memory for that the render runs to its end.
    std::optional<RowBackup> saved;
    // The limit itself does not count as large: 400 x 400 is exactly 160000 pixels and gets no
    // backup, 401 x 400 does.
    if (Area(r) > kProgressArea && m_env.IsProgressOn())
        saved.emplace(destination, source, r);
    // Must be set before Render starts, because ProgressStep reads it during the render.
    m_cancelAllowed = saved && saved->Ok();
    int result = Render(r, destination, source, mask);
    // Kept in a local so that the member can be cleared at once; progress reported outside Apply
    // must not be told to stop.
    const bool undoable = m_cancelAllowed;
    m_cancelAllowed = false;
    if (result == kEffectCancelled)
    {
        // Without a backup the rows cannot be put back, so the result is reported as done and the
        // destination keeps what was rendered.
        if (!undoable)
            result = kEffectDone;
        else
            saved->Restore(destination, source);
    }
    return result;
}

TForm* InternEffect::GetPanel()
{
    return GetEffectPanel();
}

InternEffectPanel* InternEffect::GetEffectPanel()
{
    // Asked once: an effect without panel answers none every time without asking again.
    if (!m_panelMade)
    {
        // Set before CreatePanel, so that a call back into this method while the panel is being
        // made returns none instead of making a second one.
        m_panelMade = true;
        m_panel.reset(CreatePanel());
    }
    return m_panel.get();
}

void InternEffect::RestoreLastParams()
{
    if (!HasParams())
        return;
    // InitParams stores set 1 along with set 2, so there is something to restore from the start.
    RestoreParams(1);
    UpdatePanel();
}

void InternEffect::UpdatePanel()
{
    // This makes the panel if it does not exist yet, unlike InitParams, which refreshes only a
    // panel that is already there.
    InternEffectPanel* panel = GetEffectPanel();
    if (!panel || !HasParams())
        return;
    // The controls' change events record the parameters without telling the listener.
    const bool wasLocked = IsNotificationLocked();
    // The earlier state is put back afterwards rather than simply unlocked, so a caller that
    // already holds the lock keeps it.
    SetNotificationLock(true);
    panel->UpdateControls();
    SetNotificationLock(wasLocked);
}

bool InternEffect::CopyParamsFrom(Effect* other)
{
    if (!HasParams() || !other || other->GetId() != GetId())
        return false;
    // The values travel through a parameter set, so they pass the same range checks as stored
    // ones. The panel is not refreshed here.
    GParamSet params;
    other->SaveParamsToSet(params);
    LoadParamsFromSet(params);
    // As this effect stores them (clamped), so that the copy is not reported as a change.
    GParamSet taken;
    SaveParamsToSet(taken);
    SetLastNotified(taken);
    return true;
}

void InternEffect::SelectPreset(int preset)
{
    LoadPreset(preset);
    UpdatePanel();
}

void InternEffect::ProgressBegin(unsigned total)
{
    if (total == 0)
    {
        ProgressClear();
        return;
    }
    // Set before the first report so that steps are measured against the new total; ProgressStep
    // ignores steps while it is 0.
    m_progressTotal = total;
    m_env.Progress(0, int(total));
}

bool InternEffect::ProgressStep(unsigned step)
{
    // Read once, so that the test for 0 and the division below use the same value even if the
    // atomic member changes in between.
    const unsigned total = m_progressTotal;
    if (total == 0)
        return true;
    // In 64 bits, as step * 100 would overflow 32 bits from about 43 million. The division rounds
    // down: with a total of 300, step 3 gives 1 and is skipped, while steps 6, 7 and 8 all give 2
    // and are reported.
    const unsigned long long percent = (unsigned long long)step * 100 / total;
    if (percent % 2 != 0)
        return true;
    const bool goOn = m_env.Progress(int(step), int(total));
    // Only Apply can put the rows back; other callers are never asked to stop.
    return goOn || !m_cancelAllowed;
}

void InternEffect::ProgressEnd()
{
    // Cleared first, so that a late ProgressStep returns true without reporting anything.
    m_progressTotal = 0;
    m_env.Progress(0, 1);
}

void InternEffect::ProgressClear()
{
    m_progressTotal = 0;
    m_env.DisableProgress();
}

bool InternEffect::InitParams(bool neutralWanted)
{
    bool neutral = false;
    // The defaults are the fallback both when neutral parameters were not wanted and when the
    // effect has none.
    if (neutralWanted && SetNeutralParams())
        neutral = true;
    else
        ResetParams();
    // Both sets are stored after the values are final, so that restoring either gives this
    // starting state.
    StoreParams(1);
    StoreParams(2);
    if (m_panel)
        m_panel->UpdateControls();
    // Last, so that none of the changes above is reported to the listener.
    SetNotificationLock(false);
    return neutral;
}

EffectId InternEffect::GetId()
{
    const EffectInfo* info = GetInfo();
    return info ? info->id : EffectId(0);
}

GString InternEffect::GetInternalName()
{
    const EffectInfo* info = GetInfo();
    return info ? GString(info->internalName) : GString();
}

int InternEffect::GetCategory()
{
    const EffectInfo* info = GetInfo();
    return info ? info->category : -1;
}

GString InternEffect::GetDisplayName()
{
    const EffectInfo* info = GetInfo();
    return info ? LoadRStrGString(info->nameId) : GString();
}

std::pair<int, int> InternEffect::GetInfoPair()
{
    const EffectInfo* info = GetInfo();
    return info ? info->infoPair : std::pair<int, int>(0, 0);
}

std::span<const EffectParam> InternEffect::GetParams() const
{
    const EffectInfo* info = GetInfo();
    return info ? info->params : std::span<const EffectParam>();
}

const EffectParam* InternEffect::FindParam(const char* key) const
{
    for (const EffectParam& param : GetParams())
        if (std::strcmp(param.GetKey(), key) == 0)
            return &param;
    return nullptr;
}

void InternEffect::SaveParamsToSet(GParamSet& params)
{
    for (const EffectParam& param : GetParams())
    {
        const GString key(param.GetKey());
        const double value = param.Get(*this);
        switch (param.GetKind())
        {
        case EffectParam::kBool:
            params.SetBool(key, value != 0);
            break;
        case EffectParam::kFloat:
            params.SetFloat(key, float(value));
            break;
        case EffectParam::kInt:
        // An unsigned 0xFFFFFFFF arrives as 4294967295.0, which int cannot hold; through int64_t
        // it becomes -1 with the same 32 bits.
        case EffectParam::kColor:
            // Through 64 bits: an unsigned member keeps its bits in the stored int.
            params.SetInt(key, int(int64_t(value)));
            break;
        }
    }
}

void InternEffect::LoadParamsFromSet(const GParamSet& params)
{
    for (const EffectParam& param : GetParams())
    {
        const GString key(param.GetKey());
        const int minimum = int(param.GetMinimum()), maximum = int(param.GetMaximum());
        switch (param.GetKind())
        {
        case EffectParam::kInt:
        {
            int stored = 0;
            // The bounds are put in order first because std::clamp needs the lower one first. With
            // a range of 0 to 100 a stored 250 becomes 100; a missing key leaves the parameter
            // alone.
            if (params.GetInt(key, stored))
                param.Set(*this, std::clamp(stored, std::min(minimum, maximum), std::max(minimum, maximum)));
            break;
        }
        case EffectParam::kColor:
        {
            // A colour from the colour dialog carries an alpha byte; only red, green and blue count.
            int stored = 0;
            if (params.GetInt(key, stored))
                param.Set(*this, double(uint32_t(stored) & 0x00FFFFFFu));
            break;
        }
        case EffectParam::kBool:
        {
            bool stored = false;
            if (params.GetBool(key, stored))
                param.Set(*this, stored ? 1 : 0);
            break;
        }
        case EffectParam::kFloat:
        {
            // Starts from the current value, so that a missing key writes the same value back.
            float value = float(param.Get(*this));
            LoadFloat(params, param.GetKey(), value, float(param.GetMinimum()), float(param.GetMaximum()));
            param.Set(*this, value);
            break;
        }
        }
    }
}

void InternEffect::ResetParams()
{
    for (const EffectParam& param : GetParams())
        param.Set(*this, param.GetDefault());
}

std::optional<EffectParamTable> InternEffect::GetParamDescriptors()
{
    std::optional<EffectParamTable> table;
    for (const EffectParam& param : GetParams())
    {
        if (!param.IsDescribed())
            continue;
        // Made at the first described entry, so an effect without one returns no table rather than
        // an empty one.
        if (!table)
            table.emplace(GetId());
        EffectParamTable::Label label{};
        GString text = LoadRStrGString(param.GetLabelId());
        if (param.IsLabelOfLines())
            text.UnescapeNewlines();
        CopyParamName(label, text);
        // Entries are added in table order without keys; TakeDescriptorValues relies on that order
        // to match them again.
        if (param.IsDescribedAsSwitch())
            table->AddSwitch(param.GetDescribedValue() != 0, label);
        else
            table->AddInteger(param.GetDescribedMin(), param.GetDescribedMax(), param.GetDescribedValue(),
                              label);
    }
    return table;
}

void InternEffect::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    // Counts described entries only. If the second of three entries is not described, table values
    // 0 and 1 go to the first and third.
    int index = 0;
    for (const EffectParam& param : GetParams())
    {
        if (!param.IsDescribed())
        {
            if (param.IsResetWhenDescribed())
                param.Set(*this, param.GetDefault());
            continue;
        }
        const int value = table.GetClampedValue(index++);
        const int minimum = int(param.GetMinimum()), maximum = int(param.GetMaximum());
        switch (param.GetKind())
        {
        case EffectParam::kBool:
            param.Set(*this, value != 0 ? 1 : 0);
            break;
        case EffectParam::kFloat:
            // The table holds whole numbers, so a float is divided by its scale: 50 at a scale of
            // 100 becomes about 0.5, which is then kept within the range.
            param.Set(*this, std::clamp(float(value) * (1.0f / float(param.GetScale())),
                                        float(param.GetMinimum()), float(param.GetMaximum())));
            break;
        case EffectParam::kInt:
        case EffectParam::kColor:
            param.Set(*this, std::clamp(value, minimum, maximum));
            break;
        }
    }
}

bool InternEffect::IsNeutral()
{
    bool any = false;
    for (const EffectParam& param : GetParams())
    {
        if (!param.HasNeutral())
            continue;
        // An exact comparison without tolerance: a value just beside the neutral one still gets a
        // full render.
        if (param.Get(*this) != param.GetNeutral())
            return false;
        any = true;
    }
    // False when no entry has a neutral value, as otherwise Apply would copy the source for such
    // an effect and never render it.
    return any;
}

bool InternEffect::SetNeutralParams()
{
    const std::span<const EffectParam> params = GetParams();
    // Tested before anything is written, so that a return of false leaves all parameters as they
    // were.
    if (std::none_of(params.begin(), params.end(), [](const EffectParam& p) { return p.HasNeutral(); }))
        return false;
    for (const EffectParam& param : params)
    {
        if (param.HasNeutral())
            param.Set(*this, param.GetNeutral());
        else if (param.IsResetWhenNeutral())
            param.Set(*this, param.GetDefault());
    }
    return true;
}

bool InternEffect::LoadParamName(EffectParamTable::Label& field, int stringId)
{
    return CopyParamName(field, LoadRStrGString(stringId));
}

bool InternEffect::CopyParamName(EffectParamTable::Label& field, const GString& text)
{
    field.fill(0);
    // A negative length counts as 0, since converted directly it would become a huge size.
    const size_t length = size_t(std::max(text.GetLength(), 0));
    // The last byte is left at 0 from the fill, so the label always ends in a NUL. In a field of
    // 64, a text of 63 bytes fits, while one of 64 loses its last byte and gives false.
    std::memcpy(field.data(), text.GetData(), std::min(length, field.size() - 1));
    return length < field.size();
}

EffectParamTable::Label InternEffect::ParamName(int stringId)
{
    EffectParamTable::Label label{};
    LoadParamName(label, stringId);
    return label;
}

void InternEffect::BeginRowProgress(const GRect& rect)
{
    // A single row has no steps to show; a total of 0 would switch the display off for good.
    if (Area(rect) > kProgressArea && rect.bottom - rect.top > 1)
        ProgressBegin(unsigned(rect.bottom - rect.top - 1));
}

bool InternEffect::IsOwnTable(const EffectParamTable& table)
{
    // Builds a fresh table from the current parameters for the comparison; an effect without
    // described entries accepts no table at all.
    const std::optional<EffectParamTable> own = GetParamDescriptors();
    return own && own->HasLayoutOf(table);
}

void InternEffect::LoadInt(const GParamSet& params, const char* key, int& value, int minimum, int maximum)
{
    int stored = 0;
    if (params.GetInt(GString(key), stored))
        value = std::clamp(stored, std::min(minimum, maximum), std::max(minimum, maximum));
}

void InternEffect::LoadBool(const GParamSet& params, const char* key, bool& value)
{
    bool stored = false;
    if (params.GetBool(GString(key), stored))
        value = stored;
}

void InternEffect::LoadFloat(const GParamSet& params, const char* key, float& value, float minimum,
                             float maximum)
{
    float stored = 0.0f;
    if (!params.GetFloat(GString(key), stored))
        return;
    // Not a number is no value within any range.
    if (stored != stored)
        stored = minimum;
    // A NaN would pass through std::clamp unchanged, as all comparisons with it are false, hence
    // the test before it. Infinite values end at the nearer bound.
    value = std::clamp(stored, std::min(minimum, maximum), std::max(minimum, maximum));
}
