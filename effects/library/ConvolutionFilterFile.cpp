#include "ConvolutionFilterFile.h"

#include "FxConvolution.h"
#include "GEx.h"
#include "GFileStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
const int kKernelOffset = 256;
const int kDivisorOffset = 356;
const int kBiasOffset = 360;
const int kTaps = FxConvolution::kTaps;

int32_t GetLe32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutLe32(unsigned char* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)(v >> 8 & 0xFF);
    p[2] = (unsigned char)(v >> 16 & 0xFF);
    p[3] = (unsigned char)(v >> 24 & 0xFF);
}

bool InRange(int32_t value, int32_t minimum, int32_t maximum)
{
    return value >= minimum && value <= maximum;
}

// Reads until the count is complete or the file ends; the bytes read.
int ReadFully(GFileStream& stream, unsigned char* buffer, int count)
{
    int done = 0;
    while (done < count)
    {
        const int got = stream.Read(buffer + done, count - done);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}
} // namespace

ConvolutionFilterFile::ConvolutionFilterFile(const GFileName& folder) : m_name(folder)
{
    if (!m_name.IsEmpty())
        m_name.AppendSeparator();
    m_name += "filtermatrix.dat";
}

GParamSet* ConvolutionFilterFile::ParseRecord(const unsigned char* record)
{
    // The panel always ends the name with a NUL; a field without one is not its record.
    const void* end = std::memchr(record, 0, kNameSize);
    if (!end)
        return nullptr;
    int kernel[kTaps];
    for (int i = 0; i < kTaps; ++i)
    {
        kernel[i] = GetLe32(record + kKernelOffset + 4 * i);
        if (!InRange(kernel[i], -FxConvolution::kWeightLimit, FxConvolution::kWeightLimit))
            return nullptr;
    }
    const int32_t divisor = GetLe32(record + kDivisorOffset);
    const int32_t bias = GetLe32(record + kBiasOffset);
    // A divisor of 0 would divide by zero in the render.
    if (!InRange(divisor, 1, FxConvolution::kDivisorMax) ||
        !InRange(bias, -FxConvolution::kBiasLimit, FxConvolution::kBiasLimit))
        return nullptr;
    auto filter = std::make_unique<GParamSet>();
    filter->name = GString(reinterpret_cast<const char*>(record));
    if (!filter->SetInts("Kernel", kernel, kTaps) || !filter->SetInt("Divisor", divisor) ||
        !filter->SetInt("Bias", bias))
        return nullptr;
    return filter.release();
}

void ConvolutionFilterFile::FormatRecord(const GParamSet& filter, unsigned char* record)
{
    std::memset(record, 0, kRecordSize);
    const GString& name = filter.name;
    const int length = std::min(name.GetLength(), kNameSize - 1);
    if (length > 0)
        std::memcpy(record, name.GetData(), size_t(length));
    int kernel[kTaps] = {};
    kernel[kTaps / 2] = 1;
    int divisor = 1, bias = 0;
    filter.GetInts("Kernel", kernel, kTaps);
    filter.GetInt("Divisor", divisor);
    filter.GetInt("Bias", bias);
    for (int i = 0; i < kTaps; ++i)
        PutLe32(record + kKernelOffset + 4 * i, kernel[i]);
    PutLe32(record + kDivisorOffset, divisor);
    PutLe32(record + kBiasOffset, bias);
}

FilterFileResult ConvolutionFilterFile::Read(GParamSetVector& filters) const
{
    std::unique_ptr<GFileStream> stream;
    try
    {
        stream = std::make_unique<GFileStream>(m_name, GFileStream::OpenExisting, GStream::AccessRead);
    }
    catch (const GEx&)
    {
        return FilterFileResult::Missing;
    }
    bool damaged = false;
    unsigned char record[kRecordSize];
    for (int count = 0;; ++count)
    {
        const int got = ReadFully(*stream, record, kRecordSize);
        if (got == 0)
            break;
        if (got < kRecordSize || count == kMaxRecords)
        {
            damaged = true;
            break;
        }
        GParamSet* filter = ParseRecord(record);
        if (!filter)
        {
            damaged = true;
            continue;
        }
        filters.push_back(filter);
    }
    return damaged ? FilterFileResult::Damaged : FilterFileResult::Read;
}

bool ConvolutionFilterFile::Write(const GParamSetVector& filters) const
{
    GFileName folder(m_name.GetDirectory());
    if (!folder.IsEmpty() && !folder.DirExists())
        folder.CreateDirectories();
    std::unique_ptr<GFileStream> stream;
    try
    {
        stream = std::make_unique<GFileStream>(m_name, GFileStream::CreateAlways, GStream::AccessReadWrite);
    }
    catch (const GEx&)
    {
        return false;
    }
    unsigned char record[kRecordSize];
    for (const GParamSet* filter : filters)
    {
        if (!filter)
            continue;
        FormatRecord(*filter, record);
        if (stream->Write(record, kRecordSize) != kRecordSize)
            return false;
    }
    return stream->Close();
}
