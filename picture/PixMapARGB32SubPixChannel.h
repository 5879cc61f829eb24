// The view of one byte lane of a 32-bit map as an 8-bit channel (0 blue, 1 green, 2 red,
// 3 alpha). It reads and writes the owner's bytes and always has the owner's current size.
#pragma once
#include "SubPixChannel.h"

class PixChannel;
class PixMapARGB32;

class PixMapARGB32SubPixChannel : public SubPixChannel
{
  public:
    PixMapARGB32SubPixChannel(PixMapARGB32& owner, int channel);
    ~PixMapARGB32SubPixChannel() override;

    // GetChannelBounds over the lane.
    GRect GetBounds() const override;
    // BlurChannel over the lane.
    bool Blur(int radius, bool showProgress) override;
    // The lane's byte at the point; 0 outside the owner.
    int GetValueAt(const GPoint& p) const override;

    // Sets the lane of every pixel.
    void Fill(unsigned char value);
    // Every byte v of the lane becomes (factor * v) >> 8, held to 0..255 (256 keeps the lane).
    void Scale(int factor);
    // Copies channel bytes into the lane, clipped as PixMapARGB32::CopyRect clips.
    void CopyFromChannel(const PixChannel& source, const GRect& sourceRect, const GPoint& destination);
    // The same from the lane of another view (the view itself allowed).
    void CopyRect(const PixMapARGB32SubPixChannel& source, const GRect& sourceRect,
                  const GPoint& destination);

    PixMapARGB32& GetOwner() const { return *m_owner; }
    int GetChannel() const { return m_channel; }
    // The lane's byte of pixel (0, 0); byte (x, y) is at (y * width + x) * 4 from it. Null
    // when the owner holds no storage.
    unsigned char* GetLaneBits() const;

  private:
    friend class PixMapARGB32;
    // The owner calls it whenever its size changes.
    void SyncSize();

    PixMapARGB32* m_owner;
    int m_channel;
};
