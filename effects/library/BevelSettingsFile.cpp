/*
 * Loads the bevel records from disk and writes the list back whole. Read sorts what it finds into
 * records it returns, whole records past the bound and a last one cut short, and holds the latter
 * two in members. Write puts those members after the caller's records, so its output depends on
 * the last Read of the same object.
 */
#include "BevelSettingsFile.h"

#include "FileReplacement.h"
#include "GEx.h"
#include "GFileStream.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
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

BevelSettingsFile::BevelSettingsFile(const GFileName& folder) : m_name(folder)
{
    // An empty folder gets no separator, so the name stays a plain relative one.
    if (!m_name.IsEmpty())
        m_name.AppendSeparator();
    m_name += "bevel1.dat";
}

std::vector<BevelRecord> BevelSettingsFile::Read()
{
    // Reset before the early returns, or Write would append what an earlier Read had kept.
    m_keptRecords.clear();
    m_keptTail.clear();
    m_keptAll = true;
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
    if (ReadFully(*stream, header, 8) != 8 || std::memcmp(header, kMagic, 4) != 0)
        return records;
    const uint32_t count = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                           uint32_t(header[7]) << 24;
    unsigned char bytes[BevelRecord::kFileSize];
    // The count is only an upper limit: a huge one over a small file stops at the first short
    // read.
    for (uint32_t i = 0; i < count; ++i)
    {
        const int got = ReadFully(*stream, bytes, BevelRecord::kFileSize);
        // With 108 bytes the loop goes on, with 106 or 107 the record is taken as the last, and
        // with fewer the bytes go to the tail.
        if (i < uint32_t(kMaxRecords) && got >= BevelRecord::kDataSize)
        {
            // A last record without its padding is still whole.
            records.push_back(BevelRecord::Parse(bytes));
            if (got < BevelRecord::kFileSize)
                break;
            continue;
        }
        if (got < BevelRecord::kFileSize)
        {
            // At the exact end of the file no bytes were read, so the tail stays empty and Write
            // does not count it.
            m_keptTail.assign(bytes, bytes + got);
            break;
        }
        // The limit is 10000 records of 108 bytes, 1080000 in all. One more whole record makes
        // Write refuse, as rewriting the file would lose it.
        if (m_keptRecords.size() >= size_t(kMaxRecords) * BevelRecord::kFileSize)
        {
            m_keptAll = false;
            break;
        }
        m_keptRecords.insert(m_keptRecords.end(), bytes, bytes + BevelRecord::kFileSize);
    }
    return records;
}

bool BevelSettingsFile::Write(const std::vector<BevelRecord>& records) const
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
        // The kept records count too, a cut one included, so that they are read as before.
        const uint32_t count = uint32_t(records.size() + m_keptRecords.size() / BevelRecord::kFileSize +
                                        (m_keptTail.empty() ? 0 : 1));
        unsigned char header[8];
        std::memcpy(header, kMagic, 4);
        // Low byte first, as Read puts it together. With 3 records, 216 kept bytes and a tail the
        // count is 3 + 2 + 1 = 6.
        for (int i = 0; i < 4; ++i)
            header[4 + i] = (unsigned char)(count >> (8 * i) & 0xFF);
        if (stream.Write(header, 8) != 8)
            return false;
        unsigned char bytes[BevelRecord::kFileSize];
        for (const BevelRecord& record : records)
        {
            record.Format(bytes);
            if (stream.Write(bytes, BevelRecord::kFileSize) != BevelRecord::kFileSize)
                return false;
        }
        // The tail goes last because Read accepts a short record only at the end of the file.
        for (const std::vector<unsigned char>* kept : {&m_keptRecords, &m_keptTail})
            if (!kept->empty() && stream.Write(kept->data(), int(kept->size())) != int(kept->size()))
                return false;
        // Closed here so that a late write error is seen before Commit.
        if (!stream.Flush() || stream.HasError() || !stream.Close())
            return false;
    }
    catch (const GEx&)
    {
        return false;
    }
    return replacement.Commit();
}
