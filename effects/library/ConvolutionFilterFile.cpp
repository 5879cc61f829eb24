/*
 * Turns the list of saved convolution filters into fixed-size binary records and back. Reading
 * sorts what it finds: sound records become parameter sets for the caller, while refused records
 * and a short end stay in this object as raw bytes. Writing puts the sets first and those kept
 * bytes after them, so a Read has to come before a Write on the same object, or whatever the list
 * could not show is lost. The new content is built in a replacement file and takes effect only at
 * the final commit.
 */
#include "ConvolutionFilterFile.h"

#include "FileReplacement.h"
#include "FxConvolution.h"
#include "GEx.h"
#include "GFileStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The weights fill the 100 bytes from 256 to 355, which is room for 25 values of four bytes; more
// taps would run into the divisor. The bias ends at 364, and the last four bytes of a record are
// written as 0 and ignored on reading.
const int kKernelOffset = 256;
const int kDivisorOffset = 356;
const int kBiasOffset = 360;
const int kTaps = FxConvolution::kTaps;

int32_t GetLe32(const unsigned char* p)
{
    // The bytes are joined as unsigned values, since shifting a high byte into the sign bit of an
    // int is best avoided; F6 FF FF FF gives -10.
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
        // One Read may deliver less than asked for, so a short count alone does not mean the end
        // of the file.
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
    // The string stops at the NUL found above, so it cannot run on into the weights.
    filter->name = GString(reinterpret_cast<const char*>(record));
    if (!filter->SetInts("Kernel", kernel, kTaps) || !filter->SetInt("Divisor", divisor) ||
        !filter->SetInt("Bias", bias))
        return nullptr;
    // The caller owns the set from here on; the early returns above free it.
    return filter.release();
}

void ConvolutionFilterFile::FormatRecord(const GParamSet& filter, unsigned char* record)
{
    std::memset(record, 0, kRecordSize);
    const GString& name = filter.name;
    // A name of 300 bytes is cut to 255, so byte 255 stays 0 and ParseRecord still finds the end
    // of the name.
    const int length = std::min(name.GetLength(), kNameSize - 1);
    if (length > 0)
        std::memcpy(record, name.GetData(), size_t(length));
    // These defaults give back the pixel itself: centre weight 1, divisor 1, bias 0.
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

FilterFileResult ConvolutionFilterFile::Read(GParamSetVector& filters)
{
    // Bytes kept from an earlier Read would otherwise be written a second time. The caller's list
    // is not emptied, only appended to.
    m_keptRecords.clear();
    m_keptTail.clear();
    m_keptAll = true;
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
    int shown = 0;
    unsigned char record[kRecordSize];
    for (;;)
    {
        const int got = ReadFully(*stream, record, kRecordSize);
        if (got == 0)
            break;
        if (got < kRecordSize)
        {
            damaged = true;
            m_keptTail.assign(record, record + got);
            break;
        }
        // Once the list is full, even sound records are kept as raw bytes instead of being parsed,
        // and the result is Damaged.
        GParamSet* filter = shown < kMaxRecords ? ParseRecord(record) : nullptr;
        if (filter)
        {
            filters.push_back(filter);
            ++shown;
            continue;
        }
        damaged = true;
        if (m_keptRecords.size() >= size_t(kMaxRecords) * kRecordSize)
        {
            // The rest of the file is never read, so Write must refuse, or it would cut those
            // records off.
            m_keptAll = false;
            break;
        }
        m_keptRecords.insert(m_keptRecords.end(), record, record + kRecordSize);
    }
    return damaged ? FilterFileResult::Damaged : FilterFileResult::Read;
}

bool ConvolutionFilterFile::Write(const GParamSetVector& filters) const
{
    if (!m_keptAll)
        return false;
    GFileName folder(m_name.GetDirectory());
    if (!folder.IsEmpty() && !folder.DirExists())
        folder.CreateDirectories();
    FileReplacement replacement(m_name);
    if (!replacement.IsValid())
        return false;
    // The stream opens the new file by its name.
    replacement.CloseDescriptor();
    try
    {
        GFileStream stream(GFileName(replacement.GetName().c_str()), GFileStream::CreateAlways,
                           GStream::AccessReadWrite);
        unsigned char record[kRecordSize];
        for (const GParamSet* filter : filters)
        {
            if (!filter)
                continue;
            FormatRecord(*filter, record);
            if (stream.Write(record, kRecordSize) != kRecordSize)
                return false;
        }
        // The short tail must come last: placed earlier, it would shift each record behind it off
        // its 368-byte boundary.
        for (const std::vector<unsigned char>* kept : {&m_keptRecords, &m_keptTail})
            if (!kept->empty() && stream.Write(kept->data(), int(kept->size())) != int(kept->size()))
                return false;
        // Errors may show up only when buffered data goes out, so flush and close are checked
        // before the commit.
        if (!stream.Flush() || stream.HasError() || !stream.Close())
            return false;
    }
    catch (const GEx&)
    {
        return false;
    }
    return replacement.Commit();
}
