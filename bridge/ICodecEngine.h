// The interfaces between the bridge and a codec engine module: the engine itself, and the two
// callback objects the bridge hands it (the image allocator and the images). All are plain virtual
// interfaces, reference counted in the COM manner; every status word is 0 on success.
//
// Engine modules are built on their own, from their own declarations: the position of each
// operation in a table is what both sides agree on, so the tables below keep the codec's slot
// numbers (noted at each operation), with placeholders where the codec has operations the bridge
// never calls. Never reorder, insert or remove a virtual function here.
//
// An engine module exports "CreateCodecEngine" by name (CreateCodecEngineProc). Images travel as
// 24-bit blue-green-red device-independent bitmaps: a 40-byte header and rows padded to a multiple
// of 4 bytes. The bridge takes back only images made through its own allocator, bottom-up (positive
// height), 24 bits, uncompressed, with a header that matches the block the allocator gave them.
#pragma once
#include "CodecId.h"
#include "ImageFormatRecord.h"
#include "dib.h"

#include <cstdint>

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001L)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif

// The vocabulary both sides share.
namespace codecids
{
inline constexpr CodecId SessionKindId{
    {0x6a, 0x70, 0x78, 0x2d, 0x73, 0x65, 0x73, 0x73, 0x69, 0x6f, 0x6e, 0x00, 0x01, 0x00, 0x00, 0x01}};
inline constexpr CodecId ImageStreamId{
    {0x6a, 0x70, 0x78, 0x2d, 0x73, 0x74, 0x72, 0x65, 0x61, 0x6d, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02}};
inline constexpr CodecId FileNameItemId{
    {0x6a, 0x70, 0x78, 0x2d, 0x66, 0x69, 0x6c, 0x65, 0x6e, 0x61, 0x6d, 0x65, 0x01, 0x00, 0x00, 0x03}};
inline constexpr CodecId JpxInfoItemId{
    {0x6a, 0x70, 0x78, 0x2d, 0x69, 0x6e, 0x66, 0x6f, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x04}};
inline constexpr CodecId JpxSizeItemId{
    {0x6a, 0x70, 0x78, 0x2d, 0x73, 0x69, 0x7a, 0x65, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x05}};
inline constexpr CodecId ApplySettingIdA{
    {0x6a, 0x70, 0x78, 0x2d, 0x61, 0x70, 0x70, 0x6c, 0x79, 0x2d, 0x61, 0x00, 0x01, 0x00, 0x00, 0x06}};
inline constexpr CodecId ApplySettingIdB{
    {0x6a, 0x70, 0x78, 0x2d, 0x61, 0x70, 0x70, 0x6c, 0x79, 0x2d, 0x62, 0x00, 0x01, 0x00, 0x00, 0x07}};
inline constexpr CodecId RgbPixelFormatId{
    {0x6a, 0x70, 0x78, 0x2d, 0x72, 0x67, 0x62, 0x32, 0x34, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x08}};
// Interfaces an image answers to.
inline constexpr CodecId UnknownInterfaceId{
    {0x6a, 0x70, 0x78, 0x2d, 0x75, 0x6e, 0x6b, 0x6e, 0x6f, 0x77, 0x6e, 0x00, 0x01, 0x00, 0x00, 0x09}};
inline constexpr CodecId ImageInterfaceId{
    {0x6a, 0x70, 0x78, 0x2d, 0x69, 0x6d, 0x61, 0x67, 0x65, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0a}};
} // namespace codecids

// Transfer kinds.
enum : int32_t
{
    TransferSend = 1,  // the caller hands data to the engine
    TransferFetch = 2, // the engine fills the caller's buffer
};

class ICodecUnknown
{
  public:
    // Slot 0.
    virtual HRESULT QueryInterface(const CodecId& iid, void** object) = 0;
    // Slot 1.
    virtual ULONG AddRef() = 0;
    // Slot 2. Destroys the object when the count reaches 0.
    virtual ULONG Release() = 0;

  protected:
    ~ICodecUnknown() = default;
};

class ICodecImage : public ICodecUnknown
{
  public:
    // Slot 3: the 40-byte header; null without one.
    virtual BITMAPINFOHEADER* GetHeader() = 0;
    // Slot 4: the pixel block; null until allocated.
    virtual void* GetBits() = 0;
    // Slots 5 to 10.
    virtual HRESULT GetSize(int32_t* width, int32_t* height) = 0;
    virtual double GetAspectRatio() = 0;
    virtual int32_t GetStride() = 0;
    virtual HRESULT GetRect(int32_t rect[4]) = 0;
    virtual HRESULT GetFormat(ImageFormatRecord* format) = 0;
    virtual int32_t GetSpareWord() = 0;
    // Slots 11 to 15: further operations of the codec's images, which ours do not offer; they
    // answer E_FAIL.
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    // Slot 16: a new block for the record's width and height; an earlier block is given back first.
    virtual HRESULT Allocate(const ImageFormatRecord* format, int32_t a, int32_t b, int32_t c) = 0;

  protected:
    ~ICodecImage() = default;
};

class ICodecAllocator : public ICodecUnknown
{
  public:
    // Slot 3: a new allocated image with one reference for the caller.
    virtual HRESULT CreateImage(ICodecImage** image, const ImageFormatRecord* format, int32_t a, int32_t b,
                                int32_t c) = 0;

  protected:
    ~ICodecAllocator() = default;
};

class ICodecEngine : public ICodecUnknown
{
  public:
    // Slot 3: fills *session with a new session's identity. The last argument is a word the
    // caller ignores.
    virtual HRESULT OpenSession(CodecId kind, CodecId* session, CodecId stream, int32_t reserved,
                                int32_t* extra) = 0;
    // Slot 4.
    virtual HRESULT CloseSession(CodecId session, int32_t reserved) = 0;
    // Slot 5: an operation of the codec the bridge never calls.
    virtual HRESULT Unused5() = 0;
    // Slot 6.
    virtual HRESULT Configure(CodecId session, CodecId settingA, CodecId settingB, int32_t reserved1,
                              int32_t reserved2, int32_t option) = 0;
    // Slot 7: an operation of the codec the bridge never calls.
    virtual HRESULT Unused7() = 0;
    // Slot 8.
    virtual HRESULT SetInput(CodecId session, int32_t reserved, CodecId stream, ICodecImage* image) = 0;
    // Slot 9: *data holds the data's address, *length its byte count.
    virtual HRESULT Transfer(CodecId session, CodecId item, int32_t kind, void** data, int32_t* length) = 0;
    // Slot 10.
    virtual HRESULT SetAllocator(CodecId session, ICodecAllocator* allocator, int32_t reserved) = 0;
    // Slot 11.
    virtual HRESULT Run(CodecId session, int32_t reserved, CodecId stream) = 0;
    // Slot 12: the result image with one reference for the caller.
    virtual HRESULT GetOutput(CodecId session, int32_t reserved, ICodecImage** image) = 0;

  protected:
    ~ICodecEngine() = default;
};

extern "C"
{
    // Stores a new engine with one reference; 0 on success.
    typedef HRESULT (*CreateCodecEngineProc)(int32_t reserved, ICodecEngine** engine);
}
