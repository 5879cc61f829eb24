// Bitmaps written to and read from streams: several pictures in one stream, streams cut short.
#include "EWriteError.h"
#include "Graphics.h"
#include "TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Reads the colours row by row from the top, through the canvas, so bitmaps of different pixel
// formats can be compared. The size is not part of the result.
std::vector<COLORREF> Pixels(TBitmap& b)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            out.push_back(COLORREF(b.GetCanvas()->GetPixels(x, y)));
    return out;
}

// The seed shifts red and blue, so two bitmaps painted with different seeds can't be mistaken for
// each other.
void Paint(TBitmap& b, int seed)
{
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            b.GetCanvas()->SetPixels(x, y,
                                     TColor(RGB(x * 40 + seed, y * 50 + 5, (x * 7 + y * 13 + seed) % 256)));
}

// A stream that takes only so many bytes.
class FullStream : public TMemoryStream
{
  public:
    explicit FullStream(int room) : m_room(room) {}
    // Writes what still fits and returns that smaller count, as a full disk would, instead of
    // throwing itself.
    int Write(const void* buffer, int count) override
    {
        int n = std::min(count, m_room);
        m_room -= n;
        return TMemoryStream::Write(buffer, n);
    }

  private:
    // Bytes still accepted; it shrinks with each write and stays at 0 once used up.
    int m_room;
};

} // namespace

TEST(TBitmapStreamTest, PicturesFollowEachOtherInOneStream)
{
    TBitmap first, second;
    first.SetPixelFormat(pf24bit);
    first.SetSize(5, 3);
    Paint(first, 10);
    second.SetPixelFormat(pf8bit);
    second.SetSize(2, 4);
    Paint(second, 90);

    TMemoryStream stream;
    // Puts the first bitmap at offset 4, so saving and loading must count from the current
    // position, not from the start of the stream.
    stream.WriteBuffer("head", 4);
    first.SaveToStream(&stream);
    int64_t between = stream.GetPosition();
    EXPECT_EQ(between, 4 + int64_t(first.SaveToFileData().size()));
    second.SaveToStream(&stream);
    stream.WriteBuffer("tail", 4);

    stream.SetPosition(4);
    TBitmap a, b;
    a.LoadFromStream(&stream);
    // Loading must stop exactly at the picture's end, or the next one could not be read.
    EXPECT_EQ(stream.GetPosition(), between);
    b.LoadFromStream(&stream);
    char tail[4];
    stream.ReadBuffer(tail, 4);
    EXPECT_EQ(std::memcmp(tail, "tail", 4), 0);

    EXPECT_EQ(a.GetPixelFormat(), pf24bit);
    EXPECT_EQ(Pixels(a), Pixels(first));
    EXPECT_EQ(b.GetPixelFormat(), pf8bit);
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(Pixels(b), Pixels(second));
}

TEST(TBitmapStreamTest, DamagedStreamsLeaveTheBitmap)
{
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    source.SetSize(4, 4);
    Paint(source, 3);
    // The undamaged file, from which the damaged ones are made.
    const std::vector<uint8_t> file = source.SaveToFileData();

    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(3, 2);
    Paint(target, 50);
    const std::vector<COLORREF> before = Pixels(target);

    // A file size of 0 or past the end falls back to the stream's end, which is then cut short.
    auto withSize = [&](uint32_t size, size_t keep)
    {
        // Keeps the first bytes of the file and overwrites the four at offset 2, where the BMP
        // header holds the file size. At least 6 bytes must be kept.
        std::vector<uint8_t> bytes(file.begin(), file.begin() + std::ptrdiff_t(keep));
        std::memcpy(bytes.data() + 2, &size, 4);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The last case has all its bytes, but its header claims 16 fewer, one row of 4 pixels at 4
    // bytes, so the pixels don't fit the stated size.
    const Case cases[] = {
        {"empty", {}},
        {"half a header", std::vector<uint8_t>(file.begin(), file.begin() + 7)},
        {"no signature", std::vector<uint8_t>(file.size(), 0)},
        {"cut pixels", std::vector<uint8_t>(file.begin(), file.end() - 1)},
        {"size zero, cut", withSize(0, file.size() - 5)},
        {"size huge, cut", withSize(0xFFFFFFFF, file.size() - 5)},
        {"size says cut", withSize(uint32_t(file.size() - 16), file.size())},
    };
    for (const Case& c : cases)
    {
        TMemoryStream stream;
        // The empty case has no data to write, so its stream stays at length 0.
        if (!c.bytes.empty())
            stream.WriteBuffer(c.bytes.data(), int(c.bytes.size()));
        stream.SetPosition(0);
        // A refused load must not touch the target: size and colours are compared after each case,
        // and the same target goes on to the next.
        EXPECT_THROW(target.LoadFromStream(&stream), EInvalidGraphic) << c.what;
        EXPECT_EQ(target.GetWidth(), 3) << c.what;
        EXPECT_EQ(Pixels(target), before) << c.what;
    }

    // A size of 0 with the whole file there reads to the end.
    TMemoryStream whole;
    std::vector<uint8_t> zero = withSize(0, file.size());
    whole.WriteBuffer(zero.data(), int(zero.size()));
    whole.SetPosition(0);
    target.LoadFromStream(&whole);
    EXPECT_EQ(Pixels(target), Pixels(source));

    // The pixels take 64 bytes and the headers at least 54, so 100 bytes can't hold the file and
    // the short write must surface as an error.
    FullStream full(100);
    EXPECT_THROW(source.SaveToStream(&full), EWriteError);
}
