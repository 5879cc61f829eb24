// The owning handle on one block of the memory service. Its size is always the size the block
// was allocated with, since the service chooses the release path by it.
#pragma once

class GStream;
class MemSrv;

class MemChunk
{
  public:
    // Wraps a block of exactly size bytes that the owner allocated.
    MemChunk(int size, void* data, MemSrv* owner);
    // Hands the block back to the owner.
    virtual ~MemChunk();
    MemChunk(const MemChunk&) = delete;
    MemChunk& operator=(const MemChunk&) = delete;

    int GetSize() const { return m_size; }
    unsigned char* GetData() const { return m_data; }
    MemSrv* GetOwner() const { return m_owner; }

    // A new block of the new size; the bytes are not carried over. False, and the chunk as it
    // was, when there is no memory or the size is negative.
    bool Resize(int newSize);
    // A copy owned by the caller, or null.
    MemChunk* Clone() const;

    // The byte count as a little-endian signed 32-bit value, then the bytes.
    bool Write(GStream& stream) const;
    // True only when a record of at least one byte was read whole. A record that is refused
    // (short count, count 0 or negative, fewer bytes left in the stream than the count says, no
    // memory) leaves the chunk as it was. Should the data still come short (a failing file), a
    // chunk of another size stays as it was and one of the same size, read in place, is cleared:
    // no half-read block is ever taken for good.
    bool Read(GStream& stream);

  private:
    MemSrv* m_owner;
    int m_size;
    unsigned char* m_data;
};
