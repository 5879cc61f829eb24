// The 8-bit pixel map of the picture model: one byte per pixel, 0 not selected (or transparent)
// and 255 fully selected. Storage comes from the class-wide memory service of the class.
#pragma once
#include "PixMap.h"
#include "PixMapChannel.h"

class GStream;
class PixMapARGB32SubPixChannel;

class PixChannel : public PixMap, public PixMapChannel
{
  public:
    // 1 x 1, the byte 0.
    PixChannel();
    // Every byte 0. Throws GExNoMemory without storage.
    explicit PixChannel(const GPoint& size);
    // Size and bytes of the other. Throws GExNoMemory without storage.
    PixChannel(const PixChannel& other);
    PixChannel& operator=(const PixChannel&) = delete;
    ~PixChannel() override;

    // The first byte of the storage; byte (x, y) lies at y * width + x.
    unsigned char* GetBits() const { return GetData(); }
    static void SetMemSrv(MemSrv* memSrv);
    static MemSrv* GetMemSrv();

    // Takes the other's size and bytes. False, channel unchanged, when no storage is had.
    bool Assign(const PixChannel& other);
    // Exchanges size and bytes with the other by handing over the storage: no memory needed.
    void Swap(PixChannel& other);
    // Becomes a channel of zeros of the size. Its storage is new from the memory service and not
    // written, so a large block's fresh pages stay untouched. False, channel unchanged, without
    // memory.
    bool MakeZero(const GPoint& size);
    // Byte copy clipped as PixMapARGB32::CopyRect clips; the source must be another channel.
    void CopyRect(const PixChannel& source, const GRect& sourceRect, const GPoint& destination);
    // The same, reading one byte lane of a 32-bit map (how an object's alpha becomes a selection).
    void CopyFromSubChannel(const PixMapARGB32SubPixChannel& source, const GRect& sourceRect,
                            const GPoint& destination);

    // Anticlockwise by a quarter turn into new storage; false, unchanged, when none is had.
    bool Rotate90() override;
    bool FlipHorizontal() override;
    bool FlipVertical() override;

    // Keeps the bytes inside the rectangle (clipped to the channel); false when no storage.
    bool Crop(const GRect& rect);
    // New size with the old bytes placed by the anchor (0..8, down the columns: anchor / 3 is
    // left, centre, right; anchor % 3 top, middle, bottom) and the rest set to the fill byte.
    bool ResizeCanvas(const GPoint& newSize, int anchor, unsigned char fill);

    void Fill(unsigned char value);
    // The rectangle is normalised and clipped to the channel.
    void FillRect(const GRect& rect, unsigned char value);

    // The byte at the point; 0 outside the channel.
    int GetValueAt(const GPoint& p) const override;
    GRect GetBounds() const override;
    // Gaussian blur of the bytes (edges fade toward 0).
    bool Blur(int radius, bool showProgress) override;
    // Grows (n > 0, largest byte of the window) or shrinks (n < 0, smallest byte, and a border
    // |n| wide cleared) with a square window of side 2|n| + 1. Any |n| works. False, bytes
    // unchanged, without scratch memory.
    virtual bool Grow(int n);

    // Rows of (right - left) bytes, top to bottom, no header. The rectangle must lie inside the
    // channel (else false, nothing transferred); false at the first short transfer.
    bool WriteRect(GStream& stream, const GRect& rect) const;
    bool ReadRect(GStream& stream, const GRect& rect);

  protected:
    // The other's size, and its bytes when withBytes; without them the bytes are zeros, their
    // storage not written. Throws GExNoMemory.
    PixChannel(const PixChannel& other, bool withBytes);
    MemSrv* GetStorageSrv() const override;

  private:
    static MemSrv* s_memSrv;
};
