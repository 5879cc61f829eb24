// A codec engine that misbehaves on request, for the bridge's tests.
#include "FakeEngineControl.h"
#include "ICodecEngine.h"

#include "Dib24Layout.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{

// Plays a codec engine and answers each call as one global control block says: it fails at a
// chosen step or hands back a faulty output image. The factory makes an engine, which keeps its
// sessions by id. A session needs both SetAllocator and SetInput before Run can build the output,
// and GetOutput then moves that image to the caller. The settings and records are shared by all
// engines of the module, and nothing here resets them between tests.
fake::Control g_control{};

// An image the engine made itself instead of asking the allocator.
class ForeignImage final : public ICodecImage
{
  public:
    // The block holds exactly the rows the header claims. The object starts with one reference,
    // owned by whoever created it, and stays counted in foreignLive until the last Release.
    ForeignImage(bool withHeader, int32_t width, int32_t height)
        : m_withHeader(withHeader), m_block(size_t(dib24::Stride(width)) * size_t(height), 0x33)
    {
        m_header.biSize = sizeof m_header;
        m_header.biWidth = width;
        m_header.biHeight = height;
        m_header.biPlanes = 1;
        m_header.biBitCount = 24;
        m_header.biSizeImage = DWORD(m_block.size());
        ++g_control.foreignLive;
    }
    HRESULT QueryInterface(const CodecId&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        if (--m_count == 0)
        {
            --g_control.foreignLive;
            delete this;
            return 0;
        }
        return m_count;
    }
    // A null answer also makes MakeOutput skip its header changes for this image.
    BITMAPINFOHEADER* GetHeader() override { return m_withHeader ? &m_header : nullptr; }
    void* GetBits() override { return m_block.data(); }
    HRESULT GetSize(int32_t*, int32_t*) override { return E_FAIL; }
    double GetAspectRatio() override { return 1.0; }
    int32_t GetStride() override { return int32_t(dib24::Stride(m_header.biWidth)); }
    HRESULT GetRect(int32_t[4]) override { return E_FAIL; }
    HRESULT GetFormat(ImageFormatRecord*) override { return E_FAIL; }
    int32_t GetSpareWord() override { return 0; }
    HRESULT Reserved11() override { return E_FAIL; }
    HRESULT Reserved12() override { return E_FAIL; }
    HRESULT Reserved13() override { return E_FAIL; }
    HRESULT Reserved14() override { return E_FAIL; }
    HRESULT Reserved15() override { return E_FAIL; }
    HRESULT Allocate(const ImageFormatRecord*, int32_t, int32_t, int32_t) override { return E_FAIL; }

  private:
    // Private, so the object can only live on the heap and end through Release, which keeps
    // foreignLive right.
    ~ForeignImage() = default;
    bool m_withHeader;
    BITMAPINFOHEADER m_header{};
    std::vector<uint8_t> m_block;
    ULONG m_count = 1;
};

class FakeEngine final : public ICodecEngine
{
  public:
    HRESULT QueryInterface(const CodecId&, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        if (--m_count == 0)
        {
            delete this;
            return 0;
        }
        return m_count;
    }

    HRESULT OpenSession(CodecId, CodecId* session, CodecId, int32_t, int32_t*) override
    {
        // A failed open is not counted in opens and leaves the caller's session id untouched.
        if (Fails(fake::FailOpen))
            return E_FAIL;
        ++g_control.opens;
        CodecId id{};
        // Byte 0 is the key in m_sessions, 1 for the first session, and byte 15 is a fixed mark
        // that CloseSession checks as well.
        id.bytes[0] = uint8_t(++m_next);
        id.bytes[15] = 0xA5;
        m_sessions[id.bytes[0]] = Session{};
        *session = id;
        return S_OK;
    }
    HRESULT CloseSession(CodecId id, int32_t) override
    {
        // Counted before the id is looked up, so closes includes the calls that
        // closesWithUnknownId counts.
        ++g_control.closes;
        auto it = m_sessions.find(id.bytes[0]);
        if (it == m_sessions.end() || id.bytes[15] != 0xA5)
        {
            ++g_control.closesWithUnknownId;
            return E_FAIL;
        }
        // The references must go back before the erase, because Session has no destructor that
        // would release them.
        Drop(it->second);
        m_sessions.erase(it);
        return S_OK;
    }
    HRESULT Unused5() override { return E_NOTIMPL; }
    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT Configure(CodecId id, CodecId, CodecId, int32_t, int32_t, int32_t option) override
    {
        // Recorded before the checks, so the test sees the option even when the call fails.
        g_control.option = option;
        return Fails(fake::FailConfigure) || !Find(id) ? E_FAIL : S_OK;
    }
    HRESULT SetInput(CodecId id, int32_t, CodecId, ICodecImage* image) override
    {
        Session* s = Find(id);
        if (Fails(fake::FailSetInput) || !s || !image)
            return E_FAIL;
        // The session's own reference, given back in Drop. It is taken after the checks, so a
        // refused call holds nothing.
        image->AddRef();
        s->input = image;
        const BITMAPINFOHEADER* h = image->GetHeader();
        g_control.inputWidth = h->biWidth;
        g_control.inputHeight = h->biHeight;
        g_control.inputSizeImage = h->biSizeImage;
        // Capped at the record's 65536 bytes: for an image of 100000 bytes inputSizeImage says
        // 100000 and inputBytes 65536.
        g_control.inputBytes = std::min<uint32_t>(h->biSizeImage, sizeof g_control.input);
        std::memcpy(g_control.input, image->GetBits(), g_control.inputBytes);
        return S_OK;
    }
    HRESULT Transfer(CodecId id, CodecId item, int32_t kind, void** data, int32_t* length) override
    {
        if (!Find(id))
            return E_FAIL;
        // The name is recorded even when FailSendName then refuses it. A name of 300 bytes leaves
        // nameLength at 300 and its first 256 bytes in name.
        if (item == codecids::FileNameItemId && kind == TransferSend)
        {
            g_control.nameLength = *length;
            std::memcpy(g_control.name, *data, std::min<size_t>(size_t(*length), sizeof g_control.name));
            return Fails(fake::FailSendName) ? E_FAIL : S_OK;
        }
        if (Fails(fake::FailFetch))
        {
            // A failing engine may still scribble on the caller's variables.
            *length = 0;
            return E_FAIL;
        }
        if (item == codecids::JpxInfoItemId && *length == 4)
        {
            // The buffer is read before the answer overwrites it; swapping the two copies would
            // record the engine's own answer as the preset.
            std::memcpy(&g_control.infoPreset, *data, 4);
            std::memcpy(*data, &g_control.infoAnswer, 4);
            return S_OK;
        }
        if (item == codecids::JpxSizeItemId && *length == 8)
        {
            std::memcpy(g_control.sizePreset, *data, 8);
            std::memcpy(*data, g_control.sizeAnswer, 8);
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT SetAllocator(CodecId id, ICodecAllocator* allocator, int32_t) override
    {
        Session* s = Find(id);
        if (Fails(fake::FailSetAllocator) || !s || !allocator)
            return E_FAIL;
        allocator->AddRef();
        s->allocator = allocator;
        return S_OK;
    }
    HRESULT Run(CodecId id, int32_t, CodecId) override
    {
        Session* s = Find(id);
        // The input is only required to be there; the output's size comes from the control block,
        // not from the input.
        if (Fails(fake::FailRun) || !s || !s->allocator || !s->input)
            return E_FAIL;
        return MakeOutput(*s);
    }
    HRESULT GetOutput(CodecId id, int32_t, ICodecImage** image) override
    {
        Session* s = Find(id);
        // The stray value is not null, so a caller that looks only at the pointer would take it
        // for an image; only the status tells.
        if (Fails(fake::FailGetOutput))
        {
            *image = reinterpret_cast<ICodecImage*>(uintptr_t(0x10));
            return E_FAIL;
        }
        if (!s)
            return E_FAIL;
        *image = s->output;
        // The reference moves to the caller, so Drop must not release it again. A second GetOutput
        // without another Run succeeds with a null image.
        s->output = nullptr;
        return S_OK;
    }

  private:
    struct Session
    {
        ICodecAllocator* allocator = nullptr;
        ICodecImage* input = nullptr;
        ICodecImage* output = nullptr;
    };

    // Covers sessions that were never closed; closed ones have already left the map.
    ~FakeEngine()
    {
        for (auto& entry : m_sessions)
            Drop(entry.second);
    }
    static bool Fails(int32_t step) { return g_control.failStep == step; }
    // The pointer stays valid while other sessions come and go, since std::map does not move its
    // elements.
    Session* Find(const CodecId& id)
    {
        auto it = m_sessions.find(id.bytes[0]);
        return it == m_sessions.end() ? nullptr : &it->second;
    }
    static void Drop(Session& s)
    {
        for (ICodecUnknown* object :
             {static_cast<ICodecUnknown*>(s.output), static_cast<ICodecUnknown*>(s.input),
              static_cast<ICodecUnknown*>(s.allocator)})
            if (object)
                object->Release();
        // Clearing the pointers keeps a second Drop from releasing the same objects again.
        s = Session{};
    }
    static ICodecImage* Create(Session& s, int32_t width, int32_t height)
    {
        ImageFormatRecord format{};
        format.width = width;
        format.height = height;
        ICodecImage* image = nullptr;
        // The new image carries a reference that passes on to the session's output.
        if (s.allocator->CreateImage(&image, &format, 0, 0, 0) != S_OK)
            return nullptr;
        return image;
    }
    // The test pattern: blue = x, green = y (of the top-down picture), red = 0x80.
    static void Fill(ICodecImage* image, int32_t width, int32_t height)
    {
        auto* bits = static_cast<uint8_t*>(image->GetBits());
        const size_t stride = size_t(dib24::Stride(width));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // Rows are stored bottom-up: with height 3, y = 0 goes to the third row of the
                // block and y = 2 to the first.
                uint8_t* p = bits + size_t(height - 1 - y) * stride + size_t(x) * 3;
                // Values wrap at 256, so column 300 is stored as 44.
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = 0x80;
            }
    }
    HRESULT MakeOutput(Session& s)
    {
        const int32_t w = g_control.outWidth, h = g_control.outHeight;
        ICodecImage* image = nullptr;
        switch (g_control.outputMode)
        {
        case fake::OutputNullImage:
            break;
        case fake::OutputForeignNullHeader:
            image = new ForeignImage(false, w, h);
            break;
        case fake::OutputForeignImage:
            image = new ForeignImage(true, w, h);
            break;
        case fake::OutputInput:
            image = s.input;
            // The session now holds the image twice, as input and as output, and each hold is
            // released separately.
            image->AddRef();
            break;
        case fake::OutputWrongWidth:
            image = Create(s, w + 1, h);
            break;
        case fake::OutputWrongHeight:
            image = Create(s, w, h - 1);
            break;
        case fake::OutputShortBlock:
            image = Create(s, w, 1);
            if (image)
            {
                // The block was allocated for one row; only the header is raised to h rows.
                image->GetHeader()->biHeight = h;
                image->GetHeader()->biSizeImage = DWORD(dib24::Stride(w) * uint64_t(h));
            }
            break;
        // Also serves the modes handled in the second switch: they start from a good, filled image
        // and then have one thing spoilt.
        default:
            image = Create(s, w, h);
            if (image)
                Fill(image, w, h);
            break;
        }
        // The image is null in OutputNullImage mode or when the allocator refused. Run still
        // succeeds then, and GetOutput hands back null.
        if (image && image->GetHeader())
        {
            BITMAPINFOHEADER* header = image->GetHeader();
            switch (g_control.outputMode)
            {
            case fake::OutputNullBits:
            {
                // Asking for an impossible block gives up the one the image had.
                ImageFormatRecord none{};
                image->Allocate(&none, 0, 0, 0);
                // The header claims the full picture again, so the missing block is the only thing
                // wrong.
                header->biWidth = w;
                header->biHeight = h;
                header->biSizeImage = DWORD(dib24::Stride(w) * uint64_t(h));
                break;
            }
            case fake::OutputBitCount32:
                header->biBitCount = 32;
                break;
            case fake::OutputCompressed:
                header->biCompression = 1;
                break;
            case fake::OutputNegativeHeight:
                // In a bitmap header a negative height means top-down rows, while the block is
                // still filled bottom-up.
                header->biHeight = -header->biHeight;
                break;
            case fake::OutputShortSizeImage:
                header->biSizeImage -= 4;
                break;
            case fake::OutputHugeClaim:
                header->biWidth = 1 << 20;
                header->biHeight = 1 << 20;
                // The largest multiple of four in 32 bits, yet far less than the claimed sides
                // need: 1048576 rows of 3145728 bytes each.
                header->biSizeImage = 0xFFFFFFFCu;
                break;
            default:
                break;
            }
        }
        s.output = image;
        return S_OK;
    }

    ULONG m_count = 1;
    int m_next = 0;
    std::map<int, Session> m_sessions;
};

} // namespace

// C linkage keeps the name unmangled, so it can be looked up by its plain text in the loaded
// module.
extern "C" __attribute__((visibility("default"))) fake::Control* FakeEngineControlBlock()
{
    return &g_control;
}

extern "C" __attribute__((visibility("default"))) HRESULT CreateCodecEngine(int32_t, ICodecEngine** engine)
{
    ++g_control.factoryCalls;
    // With factoryFailures at 2, the first two calls fail and the third makes an engine;
    // factoryCalls then reads 3. The new engine's single reference belongs to the caller.
    if (g_control.factoryFailures > 0)
    {
        --g_control.factoryFailures;
        return E_FAIL;
    }
    *engine = new FakeEngine;
    return S_OK;
}
