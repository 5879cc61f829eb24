#include "BevelSettingsFile.h"

#include "GEx.h"
#include "GFileStream.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// Reads until the count is complete or the file ends; true when complete.
bool ReadFully(GFileStream& stream, unsigned char* buffer, int count)
{
    int done = 0;
    while (done < count)
    {
        const int got = stream.Read(buffer + done, count - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}
} // namespace

BevelSettingsFile::BevelSettingsFile(const GFileName& folder) : m_name(folder)
{
    if (!m_name.IsEmpty())
        m_name.AppendSeparator();
    m_name += "bevel1.dat";
}

std::vector<BevelRecord> BevelSettingsFile::Read() const
{
    std::vector<BevelRecord> records;
    std::unique_ptr<GFileStream> stream;
    try
    {
        stream = std::make_unique<GFileStream>(m_name, GFileStream::OpenExisting, GStream::AccessRead);
    }
    catch (const GEx&)
    {
        return records;
    }
    unsigned char header[8];
    if (!ReadFully(*stream, header, 8) || std::memcmp(header, kMagic, 4) != 0)
        return records;
    const uint32_t count = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                           uint32_t(header[7]) << 24;
    unsigned char bytes[BevelRecord::kFileSize];
    for (uint32_t i = 0; i < count && i < uint32_t(kMaxRecords); ++i)
    {
        if (!ReadFully(*stream, bytes, BevelRecord::kDataSize))
            break;
        records.push_back(BevelRecord::Parse(bytes));
        // The padding; a last record without it is still whole.
        if (!ReadFully(*stream, bytes + BevelRecord::kDataSize,
                       BevelRecord::kFileSize - BevelRecord::kDataSize))
            break;
    }
    return records;
}

bool BevelSettingsFile::Write(const std::vector<BevelRecord>& records) const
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
    unsigned char header[8];
    std::memcpy(header, kMagic, 4);
    const uint32_t count = uint32_t(records.size());
    for (int i = 0; i < 4; ++i)
        header[4 + i] = (unsigned char)(count >> (8 * i) & 0xFF);
    if (stream->Write(header, 8) != 8)
        return false;
    unsigned char bytes[BevelRecord::kFileSize];
    for (const BevelRecord& record : records)
    {
        record.Format(bytes);
        if (stream->Write(bytes, BevelRecord::kFileSize) != BevelRecord::kFileSize)
            return false;
    }
    return stream->Close();
}
