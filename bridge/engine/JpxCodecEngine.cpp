/*
 * Keeps sessions in a map under rising numbers and carries each one from a file name, an input
 * image and an allocator to a result image. Calls after OpenSession name the session by its
 * identity, which Find turns into the map entry. Run needs the name, the input and the allocator,
 * set in whatever order; without Configure the option stays 0. GetOutput hands the result over,
 * and CloseSession or the destructor releases what a session still holds.
 */
#include "JpxCodecEngine.h"

#include "Dib24Layout.h"
#include "JpxPicture.h"
#include "JpxSidecar.h"

#include <cstring>
#include <new>

namespace
{

// A session identity: its number in the first 8 bytes, then a fixed mark.
const uint8_t kSessionMark[8] = {'J', 'P', 'X', 's', 'e', 's', 's', 1};

// Session 1 has the number 1 in bytes 0 to 7, in the machine's byte order, and the mark in bytes 8
// to 15.
CodecId SessionIdentity(uint64_t number)
{
    CodecId id{};
    std::memcpy(id.bytes, &number, sizeof number);
    std::memcpy(id.bytes + 8, kSessionMark, sizeof kSessionMark);
    return id;
}

// The longest file name taken.
constexpr int32_t kMaxNameBytes = 4096;

// Whether a header describes a bottom-up 24-bit picture whose block holds all its rows.
bool UsableHeader(const BITMAPINFOHEADER* header, int32_t width, int32_t height)
{
    // The null test comes first and BlockSize fills bytes before the last comparison reads it. A 5
    // x 2 picture has rows of 16 bytes, so biSizeImage must be at least 32. A negative height,
    // which means rows from the top, fails in BlockSize.
    uint64_t bytes = 0;
    return header && header->biSize >= sizeof(BITMAPINFOHEADER) && header->biBitCount == 24 &&
           header->biCompression == BI_RGB && header->biWidth == width && header->biHeight == height &&
           dib24::BlockSize(width, height, &bytes) && header->biSizeImage >= bytes;
}

} // namespace

JpxCodecEngine::JpxCodecEngine() = default;

JpxCodecEngine::~JpxCodecEngine()
{
    // Sessions the caller left open still hold references, which the map would not release by
    // itself.
    for (auto& entry : m_sessions)
        Drop(entry.second);
}

HRESULT JpxCodecEngine::QueryInterface(const CodecId&, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG JpxCodecEngine::AddRef()
{
    return ULONG(m_count.fetch_add(1) + 1);
}

ULONG JpxCodecEngine::Release()
{
    const int32_t count = m_count.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return ULONG(count);
}

JpxCodecEngine::Session* JpxCodecEngine::Find(const CodecId& id)
{
    uint64_t number = 0;
    std::memcpy(&number, id.bytes, sizeof number);
    auto it = m_sessions.find(number);
    // The identity is rebuilt and compared in full, so 16 bytes that merely begin with a live
    // number are refused. The pointer returned stays valid until that session is erased, since a
    // map does not move its entries.
    if (it == m_sessions.end() || !(SessionIdentity(number) == id))
        return nullptr;
    return &it->second;
}

// Gives back the session's references, the output before the allocator it was made through. The
// pointers are then cleared, so a second call on the same session does nothing.
void JpxCodecEngine::Drop(Session& session)
{
    if (session.output)
        session.output->Release();
    if (session.input)
        session.input->Release();
    if (session.allocator)
        session.allocator->Release();
    session.output = nullptr;
    session.input = nullptr;
    session.allocator = nullptr;
}

HRESULT JpxCodecEngine::OpenSession(CodecId kind, CodecId* session, CodecId stream, int32_t, int32_t*)
{
    if (!session || !(kind == codecids::SessionKindId) || !(stream == codecids::ImageStreamId))
        return E_FAIL;
    try
    {
        // The number is used up even when the insertion fails, so a closed or failed session's
        // number is not given out again.
        uint64_t number = m_nextSession++;
        m_sessions.emplace(number, Session());
        *session = SessionIdentity(number);
    }
    catch (const std::bad_alloc&)
    {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT JpxCodecEngine::CloseSession(CodecId id, int32_t)
{
    Session* session = Find(id);
    if (!session)
        return E_FAIL;
    // Must come before the erase: Session holds plain pointers and has no destructor to release
    // them.
    Drop(*session);
    uint64_t number = 0;
    std::memcpy(&number, id.bytes, sizeof number);
    m_sessions.erase(number);
    return S_OK;
}

// The codec's operations at slots 5 and 7 are not ones the bridge asks for.
HRESULT JpxCodecEngine::Unused5()
{
    return E_NOTIMPL;
}

HRESULT JpxCodecEngine::Unused7()
{
    return E_NOTIMPL;
}

HRESULT JpxCodecEngine::Configure(CodecId id, CodecId settingA, CodecId settingB, int32_t, int32_t,
                                  int32_t option)
{
    Session* session = Find(id);
    if (!session || !(settingA == codecids::ApplySettingIdA) || !(settingB == codecids::ApplySettingIdB))
        return E_FAIL;
    // Only the value 1 has an effect later, when JpxPicture::Apply draws the frame.
    session->option = uint8_t(option & 0xFF);
    return S_OK;
}

HRESULT JpxCodecEngine::SetAllocator(CodecId id, ICodecAllocator* allocator, int32_t)
{
    Session* session = Find(id);
    if (!session || !allocator)
        return E_FAIL;
    // The new reference is taken before the old one is dropped, so setting the same allocator
    // again cannot destroy it in between. SetInput keeps the same order.
    allocator->AddRef();
    if (session->allocator)
        session->allocator->Release();
    session->allocator = allocator;
    return S_OK;
}

HRESULT JpxCodecEngine::SetInput(CodecId id, int32_t, CodecId stream, ICodecImage* image)
{
    Session* session = Find(id);
    if (!session || !image || !(stream == codecids::ImageStreamId))
        return E_FAIL;
    image->AddRef();
    if (session->input)
        session->input->Release();
    session->input = image;
    return S_OK;
}

HRESULT JpxCodecEngine::ReceiveFileName(Session& session, void** data, int32_t* length)
{
    // The name with its terminating zero and no zero before it.
    if (!*data || *length < 1 || *length > kMaxNameBytes)
        return E_FAIL;
    const char* text = static_cast<const char*>(*data);
    const size_t bytes = size_t(*length);
    // The last byte is tested first, which keeps strlen inside the given length. For "a.jpg" the
    // length is 6: byte 5 is zero and strlen gives 5, so 5 characters are stored. A length of 1 is
    // an empty name and is refused.
    if (text[bytes - 1] != '\0' || std::strlen(text) != bytes - 1 || bytes == 1)
        return E_FAIL;
    try
    {
        session.fileName.assign(text, bytes - 1);
    }
    catch (const std::bad_alloc&)
    {
        return E_FAIL;
    }
    session.hasFileName = true;
    return S_OK;
}

HRESULT JpxCodecEngine::Transfer(CodecId id, CodecId item, int32_t kind, void** data, int32_t* length)
{
    Session* session = Find(id);
    if (!session || !data || !length)
        return E_FAIL;
    if (item == codecids::FileNameItemId && kind == TransferSend)
        return ReceiveFileName(*session, data, length);
    // For a fetch the caller supplies the buffer, and the file name must have been sent earlier in
    // the same session.
    if (kind != TransferFetch || !*data || !session->hasFileName)
        return E_FAIL;
    if (item == codecids::JpxInfoItemId)
    {
        if (*length != int32_t(sizeof(int32_t)))
            return E_FAIL;
        JpxSidecar sidecar;
        // A file whose information does not load is a valid answer here: the flag is 0 and the
        // status success. The size question below fails in that case.
        const int32_t flag = sidecar.Load(session->fileName) ? 1 : 0;
        std::memcpy(*data, &flag, sizeof flag);
        return S_OK;
    }
    if (item == codecids::JpxSizeItemId)
    {
        if (*length != int32_t(2 * sizeof(int32_t)))
            return E_FAIL;
        JpxSidecar sidecar;
        if (!sidecar.Load(session->fileName))
            return E_FAIL;
        int32_t size[2];
        // The buffer carries the caller's width and height in and the result's out. Working on a
        // copy leaves it unchanged on failure and asks no alignment of it.
        std::memcpy(size, *data, sizeof size);
        sidecar.ResultSize(size[0], size[1], &size[0], &size[1]);
        std::memcpy(*data, size, sizeof size);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT JpxCodecEngine::Run(CodecId id, int32_t, CodecId stream)
{
    Session* session = Find(id);
    if (!session || !(stream == codecids::ImageStreamId) || !session->hasFileName || !session->input ||
        !session->allocator)
        return E_FAIL;
    JpxSidecar sidecar;
    if (!sidecar.Load(session->fileName))
        return E_FAIL;

    ICodecImage* input = session->input;
    const BITMAPINFOHEADER* header = input->GetHeader();
    // The header is compared with its own sides, so this call tests only the format, the limits
    // and the block size.
    if (!header || !UsableHeader(header, header->biWidth, header->biHeight))
        return E_FAIL;
    JpxPicture picture;
    if (!picture.ReadDib24(input->GetBits(), header->biWidth, header->biHeight))
        return E_FAIL;
    if (!picture.Apply(sidecar, session->option))
        return E_FAIL;

    // The braces zero the remaining fields, so the rectangle starts at 0, 0. A 5 x 2 result gives
    // bytesPerRow 16 and a rectangle ending at 5, 2.
    ImageFormatRecord format{};
    format.pixelFormat = codecids::RgbPixelFormatId;
    format.width = format.width2 = format.rectRight = picture.Width();
    format.height = format.height2 = format.rectBottom = picture.Height();
    format.bytesPerRow = int32_t(dib24::Stride(picture.Width()));
    ICodecImage* output = nullptr;
    if (session->allocator->CreateImage(&output, &format, 0, 0, 0) != S_OK || !output)
        return E_FAIL;
    // Checked against the result's sides, because a turn can change the block size: 4 x 1 takes 12
    // bytes, but 1 x 4 takes 16.
    if (!UsableHeader(output->GetHeader(), picture.Width(), picture.Height()) || !output->GetBits())
    {
        output->Release();
        return E_FAIL;
    }
    picture.WriteDib24(output->GetBits());
    // An earlier result is replaced only now, so a failed run leaves it in place.
    if (session->output)
        session->output->Release();
    session->output = output;
    return S_OK;
}

HRESULT JpxCodecEngine::GetOutput(CodecId id, int32_t, ICodecImage** image)
{
    Session* session = Find(id);
    if (!session || !image || !session->output)
        return E_FAIL;
    // Our reference goes to the caller.
    *image = session->output;
    // Cleared without a Release, as the reference has moved. A second call fails until Run makes
    // another result.
    session->output = nullptr;
    return S_OK;
}
