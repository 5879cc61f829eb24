/*
 * Runs a Photoshop-style filter plug-in over a 32-bit image. Run checks the job, allocates
 * buffers, picks a filter case, fills the filter record and then calls the plug-in's selectors in
 * order. Between calls ServiceFilterRequests reads the rectangles the plug-in left in the record,
 * writes its last output to the destination and supplies fresh input, mask and output buffers.
 * When the plug-in has finished, a selection is applied by blending with the source. The host in
 * progress is kept in s_current, so that procedures without a context argument can find it.
 */
#include "PSFilterHost.h"

#include "PSDisplayPixels.h"
#include "PSHostProcs.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "sysinfo.h"

#include <algorithm>
#include <cstring>

namespace
{

// Set for the length of Run. Run refuses to start while it is set, so one plug-in run cannot be
// nested in another.
PSFilterHost* s_current = nullptr;

// The value 1.0 in 16.16 fixed point.
constexpr Fixed kRateOne = 0x10000;
// Image sizes travel in 16-bit fields.
constexpr int32_t kMaxSide = 32767;

bool CanFilter(const FilterCaseInfo& info)
{
    return info.inputHandling != filterDataHandlingCantFilter &&
           info.outputHandling != filterDataHandlingCantFilter;
}

// One 8-bit channel matted against m by the coverage a.
inline uint8_t Matte(int c, int a, int m)
{
    // For c 200, a 128 and m 255 the parts are 100 and 127, giving 227.
    return static_cast<uint8_t>(std::min(255, (c * a + 128) / 255 + ((255 - a) * m + 128) / 255));
}

// The inverse: the channel before matting against m, for a coverage above 0.
inline uint8_t Unmatte(int c, int a, int m)
{
    // Taking 227 back with a 128 and m 255 gives (57885 - 32385 + 64) / 128 = 199, one off through
    // rounding. The clamp is needed because a plug-in may return a value no matting could produce:
    // 0 with the same a and m would come out negative.
    const int v = (c * 255 - (255 - a) * m + a / 2) / a;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The default serves the white variants. It is also returned for handlings without a matte, where
// the callers do not use the result.
int MatteValue(int handling)
{
    switch (handling)
    {
    case filterDataHandlingBlackMat:
    case filterDataHandlingBlackZap:
        return 0;
    case filterDataHandlingGrayMat:
    case filterDataHandlingGrayZap:
        return 128;
    default:
        return 255;
    }
}

// The source position of a requested row or column at the rate (16.16).
inline int64_t Sampled(int64_t at, Fixed rate)
{
    // At a rate of 1.5 (0x18000) position 3 reads source position 4, the fraction being dropped.
    // The product is taken in 64 bits, as 32 would overflow at position 32768 with rate 1.0.
    return (at * rate) >> 16;
}

} // namespace

PSFilterHost::PSFilterHost(const PSFilterJob& job) : m_job(job) {}

// Run puts s_current back itself; this covers a host destroyed while still current, as when an
// exception leaves Run.
PSFilterHost::~PSFilterHost()
{
    if (s_current == this)
        s_current = m_previous;
}

PSFilterHost* PSFilterHost::Current()
{
    return s_current;
}

// Case numbers start at 1 while the cases array starts at 0, hence the - 1. An object tries
// floating, then with selection, and a selection tries its own case; both end at the plain case
// without testing it. Only a job with neither can yield 0, which makes Run fail.
int PSFilterHost::ChooseFilterCase(const PSFilterJob& job)
{
    if (job.isObject)
    {
        if (CanFilter(job.cases[filterCaseFloatingSelection - 1]))
            return filterCaseFloatingSelection;
        if (CanFilter(job.cases[filterCaseFlatImageWithSelection - 1]))
            return filterCaseFlatImageWithSelection;
        return filterCaseFlatImageNoSelection;
    }
    if (job.hasSelection)
        return CanFilter(job.cases[filterCaseFlatImageWithSelection - 1]) ? filterCaseFlatImageWithSelection
                                                                          : filterCaseFlatImageNoSelection;
    return CanFilter(job.cases[filterCaseFlatImageNoSelection - 1]) ? filterCaseFlatImageNoSelection : 0;
}

// Orders the edges so that width and height are never negative: left 50 and right 10 become 10 and
// 50. The 16-bit fields are widened on the way.
PSFilterHost::Box PSFilterHost::Normalised(const PSRect& rect)
{
    Box box{rect.left, rect.top, rect.right, rect.bottom};
    if (box.left > box.right)
        std::swap(box.left, box.right);
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    return box;
}

bool PSFilterHost::AllocateBuffers()
{
    // Each buffer has room for one whole layer, with three bytes a pixel for input and output and
    // one for the mask. The Serve functions and PresetOutput refuse requests that need more.
    const size_t pixels = size_t(m_job.width) * size_t(m_job.height);
    // Zeroed and mapped on first touch: a plug-in that works in strips costs only its strips.
    m_inSize = pixels * 3;
    m_outSize = pixels * 3;
    m_maskSize = pixels;
    // At least one byte is asked for, since calloc may return null for a size of 0 and that would
    // look like a failure.
    m_in.reset(static_cast<uint8_t*>(std::calloc(m_inSize ? m_inSize : 1, 1)));
    m_out.reset(static_cast<uint8_t*>(std::calloc(m_outSize ? m_outSize : 1, 1)));
    m_mask.reset(static_cast<uint8_t*>(std::calloc(m_maskSize ? m_maskSize : 1, 1)));
    return m_in && m_out && m_mask;
}

// Needs m_case to be chosen already. The record ends up pointing at this host's own members (proc
// tables, platform data, error string), so the host must stay where it is while the plug-in runs.
void PSFilterHost::SetUpFilterRecord()
{
    FilterRecord& r = m_record;
    r = FilterRecord{};
    // The narrowing loses nothing, because Run has refused sides above 32767.
    const int16_t width = static_cast<int16_t>(m_job.width), height = static_cast<int16_t>(m_job.height);
    r.serialNumber = 0;
    r.abortProc = PSTestAbort;
    r.progressProc = PSUpdateProgress;
    r.parameters = nullptr;
    // Points hold the vertical value first, so height comes before width here and floatY before
    // floatX below.
    r.imageSize = PSPoint{height, width};
    r.planes = 3;
    if (m_job.hasSelection)
        r.filterRect = PSRect{static_cast<int16_t>(m_job.top), static_cast<int16_t>(m_job.left),
                              static_cast<int16_t>(m_job.bottom), static_cast<int16_t>(m_job.right)};
    else
        r.filterRect = PSRect{0, 0, height, width};
    // Spreads an 8-bit channel over 16 bits by multiplying by 256: 0xFF becomes 0xFF00.
    auto wide = [](uint32_t color, int shift)
    { return static_cast<uint16_t>((color >> shift & 0xFF) * 256); };
    r.background = RGBColor{wide(m_job.backgroundColor, 16), wide(m_job.backgroundColor, 8),
                            wide(m_job.backgroundColor, 0)};
    r.foreground = RGBColor{wide(m_job.foregroundColor, 16), wide(m_job.foregroundColor, 8),
                            wide(m_job.foregroundColor, 0)};
    MEMORYSTATUSEX status{};
    // Windows needs the structure's size before the call, which fails without it. The memory
    // figure is then capped to fit the record's signed 32-bit field.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        r.maxSpace = static_cast<int32_t>(std::min<uint64_t>(status.ullTotalPhys, INT32_MAX));
    r.isFloating = m_job.isObject ? 1 : 0;
    // This flag decides more than what the plug-in sees: matting, serving of the mask and the
    // final blend all depend on it.
    r.haveMask = (m_job.isObject || m_job.hasSelection) ? 1 : 0;
    r.autoMask = 1;
    auto narrow = [](uint32_t color, int shift) { return static_cast<uint8_t>(color >> shift & 0xFF); };
    r.backColor[0] = narrow(m_job.backgroundColor, 16);
    r.backColor[1] = narrow(m_job.backgroundColor, 8);
    r.backColor[2] = narrow(m_job.backgroundColor, 0);
    r.foreColor[0] = narrow(m_job.foregroundColor, 16);
    r.foreColor[1] = narrow(m_job.foregroundColor, 8);
    r.foreColor[2] = narrow(m_job.foregroundColor, 0);
    r.hostSig = m_job.hostSig;
    r.hostProc = PSHostProc;
    r.imageMode = plugInModeRGBColor;
    r.imageHRes = m_job.hRes;
    r.imageVRes = m_job.vRes;
    r.floatCoord = PSPoint{static_cast<int16_t>(m_job.floatY), static_cast<int16_t>(m_job.floatX)};
    r.wholeSize = PSPoint{height, width};
    m_platformData.hwnd = reinterpret_cast<intptr_t>(m_job.mainWindow);
    r.platformData = &m_platformData;
    // In these proc tables the second number is the count of procedures that follow, here five;
    // adding or removing one means changing it too.
    m_bufferProcs =
        BufferProcs{2, 5, PSAllocateBuffer, PSLockBuffer, PSUnlockBuffer, PSFreeBuffer, PSBufferSpace};
    r.bufferProcs = &m_bufferProcs;
    r.resourceProcs = nullptr;
    r.processEvent = PSProcessEvent;
    r.displayPixels = PSDisplayPixels;
    m_handleProcs = HandleProcs{1,
                                8,
                                PSNewHandle,
                                PSDisposeHandle,
                                PSGetHandleSize,
                                PSSetHandleSize,
                                PSLockHandle,
                                PSUnlockHandle,
                                PSRecoverSpace,
                                PSDisposeRegularHandle};
    r.handleProcs = &m_handleProcs;
    r.supportsDummyChannels = 0;
    r.supportsAlternateLayouts = 0;
    r.wantLayout = 0;
    r.filterCase = static_cast<int16_t>(m_case);
    r.advanceState = PSAdvanceState;
    r.supportsAbsolute = 0;
    r.wantsAbsolute = 0;
    r.getPropertyObsolete = PSGetPropertyObsolete;
    r.samplingSupport = 1;
    // ServiceFilterRequests reads a rate of 0 as 1.0, so a plug-in that does not set the rates
    // gets unscaled pixels.
    r.inputRate = 0;
    r.maskRate = 0;
    r.colorServices = PSColorServices;
    r.inLayerPlanes = 3;
    r.outLayerPlanes = 3;
    // These strides describe interleaved red, green and blue bytes, the layout ServeInput and
    // PresetOutput write; the two must change together.
    r.inColumnBytes = 3;
    r.inPlaneBytes = 1;
    r.outColumnBytes = 3;
    r.outPlaneBytes = 1;
    m_imageServicesProcs = ImageServicesProcs{
        1, 4, PSImageServicesStub, PSImageServicesStub, PSImageServicesStub, PSImageServicesStub};
    r.imageServicesProcs = &m_imageServicesProcs;
    m_propertyProcs = PropertyProcs{1, 2, PSGetProperty, PSSetProperty};
    r.propertyProcs = &m_propertyProcs;
    r.descriptorParameters = nullptr;
    r.errorString = &m_errorString;
    m_channelPortProcs = ChannelPortProcs{1, 3, PSChannelPortStub, PSChannelPortStub, PSChannelPortStub};
    r.channelPortProcs = &m_channelPortProcs;
    r.documentInfo = nullptr;
    r.depth = 8;
}

// Fills the input buffer with the requested rectangle, packed without gaps between rows,
// converting 0xAARRGGBB pixels to three bytes. The rectangle is in scaled coordinates, and Sampled
// maps each position back to the source. An empty request succeeds and leaves the buffer alone.
bool PSFilterHost::ServeInput(const Box& in, Fixed rate)
{
    const int32_t w = in.Width(), h = in.Height();
    if (w == 0 || h == 0)
        return true;
    // A rectangle may reach outside the layer, so its area can exceed the buffer even though the
    // buffer holds a whole layer.
    if (size_t(w) * size_t(h) * 3 > m_inSize)
        return false;
    const auto* src = reinterpret_cast<const uint32_t*>(m_job.source->GetBits());
    uint8_t* out = m_in.get();
    const int handling = m_caseInfo.inputHandling;
    const int m = MatteValue(handling);
    // The range tests rely on the black, grey and white constants following one another. Matting
    // blends by alpha and needs a mask; zapping replaces only pixels whose alpha is 0.
    const bool matte =
        m_record.haveMask && handling >= filterDataHandlingBlackMat && handling <= filterDataHandlingWhiteMat;
    const bool zap = handling >= filterDataHandlingBlackZap && handling <= filterDataHandlingWhiteZap;
    const uint32_t current =
        handling == filterDataHandlingForegroundZap ? m_job.foregroundColor : m_job.backgroundColor;
    const bool colorZap =
        handling == filterDataHandlingBackgroundZap || handling == filterDataHandlingForegroundZap;
    for (int32_t r = 0; r < h; ++r)
    {
        const int64_t sy = Sampled(int64_t(in.top) + r, rate);
        uint8_t* row = out + size_t(r) * size_t(w) * 3;
        for (int32_t c = 0; c < w; ++c)
        {
            const int64_t sx = Sampled(int64_t(in.left) + c, rate);
            uint8_t* p = row + size_t(c) * 3;
            // What lies outside the layer comes as black, never as stale bytes.
            if (sy < 0 || sx < 0 || sy >= m_job.height || sx >= m_job.width)
            {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            const uint32_t px = src[size_t(sy) * size_t(m_job.width) + size_t(sx)];
            int red = px >> 16 & 0xFF, green = px >> 8 & 0xFF, blue = px & 0xFF;
            const int a = px >> 24;
            if (matte)
            {
                red = Matte(red, a, m);
                green = Matte(green, a, m);
                blue = Matte(blue, a, m);
            }
            else if (zap && a == 0)
                red = green = blue = m;
            else if (colorZap && a == 0)
            {
                red = current >> 16 & 0xFF;
                green = current >> 8 & 0xFF;
                blue = current & 0xFF;
            }
            p[0] = static_cast<uint8_t>(red);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(blue);
        }
    }
    return true;
}

// Supplies one coverage byte per position: the source's alpha for an object, otherwise the
// selection channel. Positions outside the layer or the selection, and a job without a selection,
// give 0.
bool PSFilterHost::ServeMask(const Box& mask, Fixed rate)
{
    const int32_t w = mask.Width(), h = mask.Height();
    if (w == 0 || h == 0)
        return true;
    if (size_t(w) * size_t(h) > m_maskSize)
        return false;
    const auto* src = reinterpret_cast<const uint32_t*>(m_job.source->GetBits());
    const PixChannel* selection = m_job.selection;
    const int32_t selWidth = selection ? selection->GetWidth() : 0;
    const int32_t selHeight = selection ? selection->GetHeight() : 0;
    const uint8_t* selBits = selection ? selection->GetBits() : nullptr;
    for (int32_t r = 0; r < h; ++r)
    {
        const int64_t sy = Sampled(int64_t(mask.top) + r, rate);
        uint8_t* row = m_mask.get() + size_t(r) * size_t(w);
        for (int32_t c = 0; c < w; ++c)
        {
            const int64_t sx = Sampled(int64_t(mask.left) + c, rate);
            uint8_t value = 0;
            if (sy >= 0 && sx >= 0 && sy < m_job.height && sx < m_job.width)
            {
                if (m_job.isObject)
                    value = static_cast<uint8_t>(src[size_t(sy) * size_t(m_job.width) + size_t(sx)] >> 24);
                else if (selBits && sy < selHeight && sx < selWidth)
                    value = selBits[size_t(sy) * size_t(selWidth) + size_t(sx)];
            }
            row[c] = value;
        }
    }
    return true;
}

// Fills the output buffer with the source pixels, so that what the plug-in leaves untouched comes
// back unchanged. Positions outside the layer keep the buffer's earlier bytes, which is harmless
// because FlushFilterOutput writes back only the part inside.
bool PSFilterHost::PresetOutput(const Box& out)
{
    const int32_t w = out.Width(), h = out.Height();
    if (w == 0 || h == 0)
        return true;
    if (size_t(w) * size_t(h) * 3 > m_outSize)
        return false;
    // A plug-in can declare in its flags that it does not want this copy; the size check above
    // still applies to it.
    if (m_caseInfo.flags1 & (1 << PIFilterDontCopyToDestinationBit))
        return true;
    const auto* src = reinterpret_cast<const uint32_t*>(m_job.source->GetBits());
    for (int32_t r = 0; r < h; ++r)
    {
        const int64_t y = int64_t(out.top) + r;
        uint8_t* row = m_out.get() + size_t(r) * size_t(w) * 3;
        if (y < 0 || y >= m_job.height)
            continue;
        for (int32_t c = 0; c < w; ++c)
        {
            const int64_t x = int64_t(out.left) + c;
            if (x < 0 || x >= m_job.width)
                continue;
            const uint32_t px = src[size_t(y) * size_t(m_job.width) + size_t(x)];
            uint8_t* p = row + size_t(c) * 3;
            p[0] = static_cast<uint8_t>(px >> 16);
            p[1] = static_cast<uint8_t>(px >> 8);
            p[2] = static_cast<uint8_t>(px);
        }
    }
    return true;
}

// Takes the record's three rectangles as the plug-in's next request. False means the request
// cannot be met, and Run then stops the loop.
bool PSFilterHost::ServiceFilterRequests()
{
    // Has to come first: PresetOutput reuses the output buffer and would overwrite results not yet
    // written to the destination.
    FlushFilterOutput();
    FilterRecord& r = m_record;
    const Box in = Normalised(r.inRect), out = Normalised(r.outRect), mask = Normalised(r.maskRect);
    const Fixed inRate = r.inputRate == 0 ? kRateOne : r.inputRate;
    const Fixed maskRate = r.maskRate == 0 ? kRateOne : r.maskRate;
    // An empty rectangle asks for nothing, so its rate is not checked.
    const bool wantsInput = in.Width() > 0 && in.Height() > 0;
    const bool wantsMask = r.haveMask && mask.Width() > 0 && mask.Height() > 0;
    // Rates below 1.0 are not offered: such a request is refused rather than left stale.
    if ((wantsInput && inRate < kRateOne) || (wantsMask && maskRate < kRateOne))
        return false;
    if (!ServeInput(in, inRate))
        return false;
    if (r.haveMask && !ServeMask(mask, maskRate))
        return false;
    if (!PresetOutput(out))
        return false;

    r.inData = m_in.get();
    // Rows are packed to the width of the request, not of the layer: a request 100 wide has 300
    // bytes a row.
    r.inRowBytes = in.Width() * 3;
    r.outData = m_out.get();
    r.outRowBytes = out.Width() * 3;
    if (r.haveMask && (mask.right > 0 || mask.bottom > 0))
    {
        r.maskData = m_mask.get();
        r.maskRowBytes = mask.Width();
    }
    else
    {
        r.maskData = nullptr;
        r.maskRowBytes = 0;
    }

    // A rectangle whose right and bottom are both 0 is no request, and nothing is left pending.
    if (out.right != 0 || out.bottom != 0)
    {
        // The part of the request inside the layer is written back; the buffer's rows are the
        // request's.
        m_pendingRequest = out;
        // For a request from -10 to 90 on a layer 80 wide, the columns written back are 0 to 80.
        m_pendingBox = Box{std::max(out.left, 0), std::max(out.top, 0), std::min(out.right, m_job.width),
                           std::min(out.bottom, m_job.height)};
        m_pending = m_pendingBox.right > m_pendingBox.left && m_pendingBox.bottom > m_pendingBox.top;
    }
    return true;
}

// Copies the plug-in's last output into the destination, undoing the matte where one was applied.
// It does nothing unless a request is pending.
void PSFilterHost::FlushFilterOutput()
{
    if (!m_pending)
        return;
    // Cleared at once, so a second call cannot write the same block again.
    m_pending = false;
    const Box& block = m_pendingBox;
    const Box& request = m_pendingRequest;
    const size_t stride = size_t(request.Width()) * 3;
    auto* dst = reinterpret_cast<uint32_t*>(m_job.destination->GetBits());
    const auto* src = reinterpret_cast<const uint32_t*>(m_job.source->GetBits());
    const int handling = m_caseInfo.outputHandling;
    const bool unmatte =
        m_record.haveMask && handling >= filterDataHandlingBlackMat && handling <= filterDataHandlingWhiteMat;
    const int m = MatteValue(handling);
    for (int32_t y = block.top; y < block.bottom; ++y)
    {
        // Rows and columns are counted from the unclipped request: with its left at -10, layer
        // column 0 is found 30 bytes into the row.
        const uint8_t* row = m_out.get() + size_t(y - request.top) * stride;
        uint32_t* line = dst + size_t(y) * size_t(m_job.width);
        for (int32_t x = block.left; x < block.right; ++x)
        {
            const size_t at = size_t(x - request.left) * 3;
            if (row + at + 3 > m_out.get() + m_outSize)
                return;
            int red = row[at], green = row[at + 1], blue = row[at + 2];
            if (unmatte)
            {
                const int a = src[size_t(y) * size_t(m_job.width) + size_t(x)] >> 24;
                // With no coverage the colour cannot be recovered and Unmatte would divide by 0,
                // so the destination pixel stays as it is.
                if (a == 0)
                    continue;
                red = Unmatte(red, a, m);
                green = Unmatte(green, a, m);
                blue = Unmatte(blue, a, m);
            }
            // Only the colour is replaced; the destination keeps its own alpha byte.
            line[x] = (line[x] & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
        }
    }
}

// Mixes the filtered destination with the source by the selection's strength. Outside the
// selection the strength is 0, which brings the source colours back; alpha is the destination's
// throughout.
void PSFilterHost::BlendByMask()
{
    const PixChannel* selection = m_job.selection;
    auto* dst = reinterpret_cast<uint32_t*>(m_job.destination->GetBits());
    const auto* src = reinterpret_cast<const uint32_t*>(m_job.source->GetBits());
    const int32_t selWidth = selection ? selection->GetWidth() : 0;
    const int32_t selHeight = selection ? selection->GetHeight() : 0;
    const uint8_t* selBits = selection ? selection->GetBits() : nullptr;
    for (int32_t y = 0; y < m_job.height; ++y)
        for (int32_t x = 0; x < m_job.width; ++x)
        {
            const size_t i = size_t(y) * size_t(m_job.width) + size_t(x);
            const uint32_t a = (selBits && y < selHeight && x < selWidth)
                                   ? selBits[size_t(y) * size_t(selWidth) + size_t(x)]
                                   : 0;
            if (a == 255)
                continue;
            const uint32_t d = dst[i], s = src[i];
            uint32_t mixed = d & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                const uint32_t dc = d >> shift & 0xFF, sc = s >> shift & 0xFF;
                // With strength 64, a filtered 200 over an original 100 gives (64 * 200 + 191 *
                // 100) / 255 = 125.
                mixed |= ((a * dc + (255 - a) * sc) / 255) << shift;
            }
            dst[i] = mixed;
        }
}

// Enters the plug-in with one selector; a result other than 0 counts as failure. The same record
// and m_data go into each call, which is how the plug-in keeps its state between them.
bool PSFilterHost::Call(int16_t selector)
{
    int16_t result = 0;
    m_job.entryPoint(selector, &m_record, &m_data, &result);
    return result == 0;
}

// Returns true only if the whole sequence succeeded. Output is written to the destination as the
// run goes on, so after false the destination may already hold part of the result.
bool PSFilterHost::Run()
{
    // Source and destination must both match the job's size exactly, since the pixel loops index
    // the two by the job's width and height alone.
    if (s_current || !m_job.entryPoint || !m_job.source || !m_job.destination || m_job.width <= 0 ||
        m_job.height <= 0 || m_job.width > kMaxSide || m_job.height > kMaxSide ||
        m_job.source->GetWidth() != m_job.width || m_job.source->GetHeight() != m_job.height ||
        m_job.destination->GetWidth() != m_job.width || m_job.destination->GetHeight() != m_job.height)
        return false;
    m_previous = s_current;
    s_current = this;
    bool success = false;
    if (AllocateBuffers())
    {
        m_case = ChooseFilterCase(m_job);
        if (m_case != 0)
        {
            m_caseInfo = m_job.cases[m_case - 1];
            SetUpFilterRecord();
            m_data = 0;
            // The first service call, on the fresh record, puts the buffer pointers in place
            // before the plug-in is entered. The chain stops at the first failure, and in that
            // case the finish selector is not sent.
            if (ServiceFilterRequests() && Call(filterSelectorParameters) && Call(filterSelectorPrepare) &&
                Call(filterSelectorStart))
            {
                bool normal = ServiceFilterRequests();
                while (normal)
                {
                    if (!Call(filterSelectorContinue) || !ServiceFilterRequests())
                    {
                        normal = false;
                        break;
                    }
                    // Tested after servicing, so the last output has been flushed by then.
                    // Clearing all three rectangles is how a plug-in says it is done.
                    if (Normalised(m_record.inRect).IsZero() && Normalised(m_record.outRect).IsZero() &&
                        Normalised(m_record.maskRect).IsZero())
                        break;
                }
                // Sent even when the loop broke off, so that the plug-in can release what it set
                // up in start; success still needs both to have gone well.
                const bool finished = Call(filterSelectorFinish);
                if (normal && finished)
                {
                    FlushFilterOutput();
                    // Read after finish, so a plug-in that cleared autoMask to apply the mask
                    // itself is not blended again. Without a selection haveMask starts at 0;
                    // blending then would restore the source everywhere.
                    if (m_record.autoMask && m_record.haveMask && !m_job.isObject)
                        BlendByMask();
                    success = true;
                }
            }
        }
    }
    // Reached after failures too, apart from the refusals at the top, so the progress display goes
    // back to zero either way.
    if (m_job.progress)
        m_job.progress(0, 1);
    m_in.reset();
    m_out.reset();
    m_mask.reset();
    // The blocks are freed only now, as the plug-in may use them up to its last call.
    m_blocks.FreeAll();
    s_current = m_previous;
    return success;
}

bool RunFilterPlugin(const PSFilterJob& job)
{
    PSFilterHost host(job);
    return host.Run();
}
