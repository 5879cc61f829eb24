/*
 * Loads the brush library from disk into memory, writes it back, and serves lookups by index or
 * name. Loading decodes each record into a Brush that the library owns; saving encodes the same
 * layout field by field, so both directions must change together. Adding a brush, or removing one
 * that is found, ends in a call to every registered callback, while loading and saving call none.
 */
#include "BrushSrv.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace
{

int32_t ReadInt(const unsigned char* p)
{
    // Lowest byte first, whatever the host's order: bytes 44, 1, 0, 0 give 44 + 256 = 300.
    // Widening to unsigned first keeps the shift by 24 out of the sign bit.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

void WriteInt(unsigned char* p, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Reads exactly n bytes; false at the end of the file or on an error.
bool ReadAll(std::FILE* f, void* data, size_t n)
{
    return n == 0 || std::fread(data, 1, n, f) == n;
}

bool WriteAll(int fd, const unsigned char* data, size_t n)
{
    while (n > 0)
    {
        // A write may take only part of the data, so the loop advances by what was accepted and
        // retries when a signal interrupts it.
        const ssize_t done = ::write(fd, data, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        n -= size_t(done);
    }
    return true;
}

} // namespace

BrushSrv::BrushSrv(std::filesystem::path folder) : m_folder(std::move(folder)) {}

BrushSrv::~BrushSrv() = default;

bool BrushSrv::Load()
{
    std::FILE* f = std::fopen(GetFilePath().c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[kRecordHead];
    std::vector<uint8_t> mask;
    while (ReadAll(f, head, sizeof head))
    {
        int32_t fields[35];
        for (int i = 0; i < 35; ++i)
            fields[i] = ReadInt(head + Brush::kNameLength + 4 * i);
        BrushParams params;
        std::memcpy(&params, fields, sizeof params);
        const int64_t n = params.maskSize;
        // Checked before the resize, so a damaged size cannot demand a huge buffer.
        if (n < 1 || n > Brush::kMaxSize)
            break;
        mask.resize(size_t(n * n));
        if (!ReadAll(f, mask.data(), mask.size()))
            break;
        // The brush copies mask and name, so both buffers can be reused for the next record.
        // Brushes are appended to those already held.
        m_brushes.push_back(
            std::make_unique<Brush>(params, mask.data(), reinterpret_cast<const char*>(head)));
    }
    std::fclose(f);
    return true;
}

bool BrushSrv::Save()
{
    const std::filesystem::path temp = GetTempPath();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    std::vector<unsigned char> record;
    for (const auto& brush : m_brushes)
    {
        const std::vector<uint8_t>& mask = brush->GetTipMask();
        // Zeroing the head pads short names; a name of 64 characters fills its field with no
        // terminator.
        record.assign(size_t(kRecordHead), 0);
        const GString name = brush->GetName();
        std::memcpy(record.data(), name.GetData(),
                    std::min<size_t>(std::strlen(name.GetData()), Brush::kNameLength));
        int32_t fields[35];
        std::memcpy(fields, &brush->GetParams(), sizeof fields);
        for (int i = 0; i < 35; ++i)
            WriteInt(record.data() + Brush::kNameLength + 4 * i, fields[i]);
        record.insert(record.end(), mask.begin(), mask.end());
        if (!WriteAll(fd, record.data(), record.size()))
        {
            ok = false;
            break;
        }
    }
    // On disk before the rename, so that a crash leaves either the old file or the whole new one.
    ok = ok && ::fsync(fd) == 0;
    // Close comes first in the expression so that the descriptor is released even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    std::error_code error;
    if (ok)
        std::filesystem::rename(temp, GetFilePath(), error);
    if (!ok || error)
    {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

Brush* BrushSrv::GetToolBrush(size_t index) const
{
    if (index < m_brushes.size())
        return m_brushes[index].get();
    return m_brushes.empty() ? nullptr : m_brushes.front().get();
}

Brush* BrushSrv::FindBrush(const GString& name) const
{
    for (const auto& brush : m_brushes)
        if (std::strcmp(brush->GetName().GetData(), name.GetData()) == 0)
            return brush.get();
    return nullptr;
}

void BrushSrv::AddBrush(std::unique_ptr<Brush> brush)
{
    m_brushes.push_back(std::move(brush));
    NotifyChanged();
}

void BrushSrv::RemoveBrush(const GString& name)
{
    for (auto it = m_brushes.begin(); it != m_brushes.end(); ++it)
        if (std::strcmp((*it)->GetName().GetData(), name.GetData()) == 0)
        {
            // Destroys the brush, so pointers to it from earlier lookups become invalid. Only the
            // first match goes.
            m_brushes.erase(it);
            NotifyChanged();
            return;
        }
}

void BrushSrv::AddChangedCallback(ChangedCallback* callback)
{
    // The library takes ownership of the callback.
    m_callbacks.emplace_back(callback);
}

void BrushSrv::RemoveChangedCallback(const ChangedCallback* callback)
{
    std::erase_if(m_callbacks, [callback](const auto& held) { return held.get() == callback; });
}

void BrushSrv::NotifyChanged()
{
    // A callback must not add or remove callbacks here, as that would invalidate the running loop.
    for (const auto& callback : m_callbacks)
        callback->Invoke(this);
}
