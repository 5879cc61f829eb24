// A stream over a block of memory it owns. The position may lie past the end; a write there fills
// the gap with zeros.
#pragma once
#include "TStream.h"

#include <vector>

class TMemoryStream : public TStream
{
  public:
    AnsiString ClassName() const override { return "TMemoryStream"; }

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t GetSize() override { return int64_t(m_data.size()); }
    // New bytes are zeros; the position stays where it was.
    void SetSize(int64_t size) override;

    // The bytes; valid until the size changes. Null while the stream is empty.
    void* GetMemory() { return m_data.empty() ? nullptr : m_data.data(); }
    // Empties the stream and puts the position at 0.
    void Clear();

    // Replace the bytes with the whole of the other stream or file, position 0.
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const AnsiString& fileName);
    // Write all the bytes, whatever the position.
    void SaveToStream(TStream* stream);
    void SaveToFile(const AnsiString& fileName);

  private:
    std::vector<char> m_data;
    int64_t m_position = 0;
};
