#include "FxToneCurve.h"

#include "GColor.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TCurveEdit.h"
#include "TFxToneCurveDlg.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
const int kNameId = 50085;

// How the curves are edited; the curves themselves are stored beside it.
const EffectParam kParams[] = {
    EffectParam::Int<&FxToneCurve::Mode>("Mode", FxToneCurve::ModeFreehand, FxToneCurve::ModeLinear,
                                         FxToneCurve::ModeSpline)
        .Shown(ParamControl::kNone),
};
const EffectInfo kInfo{kEffectIdToneCurve, "ToneCurve", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxToneCurve::Create()
{
    return new (std::nothrow) FxToneCurve();
}

void FxToneCurve::SetWhitePoint(const GColor& colour)
{
    Channels[0].SetDefaultPoints();
    Channels[1].SetWhitePoint(colour.red >> 8);
    Channels[2].SetWhitePoint(colour.green >> 8);
    Channels[3].SetWhitePoint(colour.blue >> 8);
    NotifyParamsChanged();
}

void FxToneCurve::SaveParamsToSet(GParamSet& params)
{
    InternEffect::SaveParamsToSet(params);
    int size = 0;
    for (const CurveChannel& channel : Channels)
        size += channel.StreamSize();
    std::vector<unsigned char> data;
    try
    {
        data.resize(size_t(size));
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    GMemStream stream(data.data(), size, GStream::AccessWrite);
    for (const CurveChannel& channel : Channels)
        if (!channel.Write(stream))
            return;
    params.SetUInt("DataSize", unsigned(size));
    params.SetUChars("Data", data.data(), size);
}

void FxToneCurve::LoadParamsFromSet(const GParamSet& params)
{
    InternEffect::LoadParamsFromSet(params);
    unsigned size = 0;
    if (!params.GetUInt("DataSize", size))
    {
        // The older form: the four tables alone. Their points are unknown: each channel traces
        // points from its table for editing, and keeps the table as stored until they are edited.
        std::vector<unsigned char> tables(kTablesOnlySize);
        if (!params.GetUChars("Data", tables.data(), int(tables.size())))
            return;
        for (size_t c = 0; c < Channels.size(); ++c)
        {
            std::array<std::uint8_t, 256> table;
            std::copy_n(tables.begin() + long(c * 256), 256, table.begin());
            Channels[c].TakeTable(table, TCurveEdit::kMaxPoints);
        }
        return;
    }
    // A size no four sound records can have is damage; so is "Data" of any other size.
    if (size < 4 * 276 || size > kMaxDataSize)
        return;
    std::vector<unsigned char> data(size);
    if (!params.GetUChars("Data", data.data(), int(size)))
        return;
    // Four whole records that fill the data exactly, or no change at all.
    std::array<CurveChannel, 4> read{CurveChannel(0), CurveChannel(1), CurveChannel(2), CurveChannel(3)};
    GMemStream stream(data.data(), int(size), GStream::AccessRead);
    for (CurveChannel& channel : read)
        if (!channel.Read(stream))
            return;
    if (stream.Tell() != int(size))
        return;
    // Sound: read again into the channels themselves, which then hold the curves as stored.
    GMemStream again(data.data(), int(size), GStream::AccessRead);
    for (CurveChannel& channel : Channels)
        channel.Read(again);
}

void FxToneCurve::ResetParams()
{
    InternEffect::ResetParams();
    for (CurveChannel& channel : Channels)
        channel.Reset();
}

const EffectInfo* FxToneCurve::GetInfo() const
{
    return &kInfo;
}

bool FxToneCurve::IsNeutral()
{
    for (const CurveChannel& channel : Channels)
        if (!channel.IsIdentity())
            return false;
    return true;
}

bool FxToneCurve::SetNeutralParams()
{
    ResetParams();
    return true;
}

InternEffectPanel* FxToneCurve::CreatePanel()
{
    return new (std::nothrow) TFxToneCurveDlg(this);
}

int FxToneCurve::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // One table per colour, the master curve folded in, taken once: the panel may change the
    // curves while a preview renders.
    std::array<std::uint8_t, 256> blue, green, red;
    const auto& master = Channels[0].table;
    for (size_t v = 0; v < 256; ++v)
    {
        red[v] = master[Channels[1].table[v]];
        green[v] = master[Channels[2].table[v]];
        blue[v] = master[Channels[3].table[v]];
    }

    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * size_t(width);
        uint32_t* dr = d + row;
        const uint32_t* sr = s + row;
        const unsigned char* mr = m ? m + row : nullptr;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t c = sr[x];
            uint32_t out = c & 0x00FFFFFFu;
            if (!mr || mr[x])
                out = uint32_t(red[c >> 16 & 0xFF]) << 16 | uint32_t(green[c >> 8 & 0xFF]) << 8 |
                      blue[c & 0xFF];
            dr[x] = (dr[x] & 0xFF000000u) | out;
        }
    }
    return kEffectDone;
}
