// The scrambling decorator of the NVB format: a JPEG stream whose every byte is mixed with a
// built-in key and a position-dependent value, so that other programs do not take the file for a
// JPEG. Reading unscrambles, writing scrambles; the step undoes itself.
#pragma once
#include "GStream.h"

#include <cstdint>

class GNVBStream : public GStream
{
  public:
    // The inner stream is not owned.
    GNVBStream(GStream& inner, unsigned char accessMode);

    // Unscrambles the bytes read in place.
    int Read(void* buffer, int count) override;
    // Writes a scrambled copy; the caller's bytes stay as they are.
    int Write(const void* buffer, int count) override;

    // Passed to the inner stream unchanged (GetByte and PutByte do not scramble).
    bool Seek(int offset, unsigned char origin) override { return m_inner.Seek(offset, origin); }
    int Tell() override { return m_inner.Tell(); }
    int GetByte() override { return m_inner.GetByte(); }
    int PutByte(int value) override { return m_inner.PutByte(value); }
    bool SetSize(int size) override { return m_inner.SetSize(size); }
    bool HasError() override { return m_inner.HasError(); }
    bool IsEof() override { return m_inner.IsEof(); }
    bool Flush() override { return m_inner.Flush(); }

    // The byte stored at an absolute position for a plain byte, and back: the same step.
    static unsigned char Scramble(unsigned char byte, uint32_t position);

  private:
    // Scrambles count bytes that belong at the absolute position.
    void Transform(unsigned char* bytes, int count, int position);
    // p squared modulo 2^32, the sum of the odd numbers below 2p, kept from the last request.
    uint32_t SumAt(uint32_t position);

    GStream& m_inner;
    // Bytes below this position pass unchanged; every byte of an NVB file is scrambled.
    uint32_t m_startPosition = 0;
    uint32_t m_sumPosition = 0;
    uint32_t m_sum = 0;
};
