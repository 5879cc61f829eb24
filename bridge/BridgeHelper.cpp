/*
 * Finds and loads the codec module, makes one engine from it, and answers each JPX question in a
 * session of its own. The questions check their arguments, call EnsureCodec, open a Session and
 * send the file name before anything is fetched or run. ApplyJpx also lends the engine an
 * allocator and an input image, and copies the result out only after CheckedOutput accepts it. Its
 * guards run in reverse order of declaration, so its references to images and allocator go before
 * the session closes.
 */
#include "BridgeHelper.h"

#include "ArgbToDib24.h"
#include "BridgeAllocator.h"
#include "BridgeImage.h"
#include "Dib24Layout.h"
#include "Dib24ToArgb.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

const char kCodecFileName[] = "libJpxCodec.so";
const char kCodecVariable[] = "BROVISTA_JPX_CODEC";

// One session on the engine, closed with the identity it was opened with.
class Session
{
  public:
    // m_open is true only when the engine answered S_OK, so a session that failed to open is not
    // closed.
    explicit Session(ICodecEngine* engine) : m_engine(engine)
    {
        int32_t ignored = 0;
        m_open =
            engine->OpenSession(codecids::SessionKindId, &m_id, codecids::ImageStreamId, 0, &ignored) == S_OK;
    }
    ~Session()
    {
        if (m_open)
            m_engine->CloseSession(m_id, 0);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool IsOpen() const { return m_open; }
    const CodecId& Id() const { return m_id; }

  private:
    ICodecEngine* m_engine;
    CodecId m_id{};
    bool m_open = false;
};

// Drops one reference when it goes.
template <class T> class Reference
{
  public:
    // Takes over a reference the caller already holds and adds none, so a new object needs its
    // AddRef first.
    explicit Reference(T* object = nullptr) : m_object(object) {}
    ~Reference()
    {
        if (m_object)
            m_object->Release();
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    T* Get() const { return m_object; }

  private:
    T* m_object;
};

// The folder of the file this code was loaded from, symbolic links resolved; empty when unknown.
std::string OwnFolder()
{
    // The address of a static inside this library tells the loader which module the code belongs
    // to.
    static const char anchor = 0;
    HMODULE self = win32::ModuleHandleOfAddress(&anchor);
    char path[PATH_MAX + 1];
    // A length that fills the buffer means a cut-off path, which counts as unknown.
    DWORD length = self ? GetModuleFileNameA(self, path, sizeof path) : 0;
    if (length == 0 || length >= sizeof path)
        return {};
    char real[PATH_MAX];
    if (!realpath(path, real))
        return {};
    std::string folder = real;
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

// The image the engine handed back, when it is one of ours and its header describes exactly a
// width x height bottom-up 24-bit picture inside its block; null otherwise.
BridgeImage* CheckedOutput(const BridgeAllocator& allocator, BridgeImage* input, ICodecImage* output,
                           int32_t width, int32_t height)
{
    if (!output)
        return nullptr;
    // The input image was made without a registry, so Made cannot find it; it is compared by
    // itself, as the interface pointer the engine was given.
    BridgeImage* image = output == static_cast<ICodecImage*>(input) ? input : allocator.Made(output);
    if (!image)
        return nullptr;
    const BITMAPINFOHEADER* header = image->GetHeader();
    if (!header || !image->GetBits())
        return nullptr;
    if (header->biSize != sizeof(BITMAPINFOHEADER) || header->biBitCount != 24 ||
        header->biCompression != BI_RGB)
        return nullptr;
    // The sign counts too: a height of -2 where 2 is wanted means top-down rows and is refused.
    if (header->biWidth != width || header->biHeight != height)
        return nullptr;
    uint64_t needed = 0;
    if (!dib24::BlockSize(width, height, &needed))
        return nullptr;
    // The header's size must match exactly and the remembered block must be at least that large,
    // because the pixels are read from it afterwards: 3 x 2 pixels need 2 rows of 12 bytes, 24 in
    // all.
    if (header->biSizeImage != needed || image->BlockSize() < needed)
        return nullptr;
    return image;
}

} // namespace

BridgeHelper::BridgeHelper(BridgeObject* owner) : m_owner(owner) {}

BridgeHelper::~BridgeHelper()
{
    // The engine's code lies in the module, so the engine must be released before the module is
    // freed.
    if (m_engine)
        m_engine->Release();
    if (m_module)
        FreeLibrary(m_module);
}

std::string BridgeHelper::CodecPath()
{
    std::string folder = OwnFolder();
    if (folder.empty() || folder[0] != '/')
        return {};
    const char* chosen = std::getenv(kCodecVariable);
    if (!chosen || !*chosen)
        return folder == "/" ? folder + kCodecFileName : folder + "/" + kCodecFileName;
    if (chosen[0] != '/')
        return {};
    char real[PATH_MAX];
    if (!realpath(chosen, real))
        return {};
    std::string path = real;
    size_t slash = path.rfind('/');
    std::string chosenFolder = slash == 0 ? std::string("/") : path.substr(0, slash);
    // Links are resolved in both folders, so a link here to a file elsewhere is refused. For a
    // library in "/opt/b", "/opt/b/x.so" passes and "/opt/b/sub/x.so" does not.
    return chosenFolder == folder ? path : std::string();
}

// A loaded module is kept when the factory fails, so the next call does not load it again;
// m_engine is set only after success.
bool BridgeHelper::EnsureCodec()
{
    if (m_engine)
        return true;
    if (!m_module)
    {
        std::string path = CodecPath();
        if (path.empty())
            return false;
        m_module = LoadLibraryA(path.c_str());
        if (!m_module)
            return false;
    }
    auto factory = reinterpret_cast<CreateCodecEngineProc>(GetProcAddress(m_module, "CreateCodecEngine"));
    if (!factory)
        return false;
    ICodecEngine* engine = nullptr;
    if (factory(0, &engine) != S_OK || !engine)
        return false;
    m_engine = engine;
    return true;
}

bool BridgeHelper::SendFileName(const CodecId& session, const char* fileName)
{
    // The ending zero is sent too, so "a.jp2" takes 6 bytes; the limit keeps length + 1 within
    // int32_t.
    size_t length = std::strlen(fileName);
    if (length >= size_t(INT32_MAX))
        return false;
    void* data = const_cast<char*>(fileName);
    int32_t bytes = int32_t(length + 1);
    return m_engine->Transfer(session, codecids::FileNameItemId, TransferSend, &data, &bytes) == S_OK;
}

bool BridgeHelper::QueryJpxInfo(const char* fileName, int32_t* flag)
{
    if (!fileName || !flag || !EnsureCodec())
        return false;
    Session session(m_engine);
    if (!session.IsOpen() || !SendFileName(session.Id(), fileName))
        return false;
    // The answer goes to a local first, so *flag stays as it was on failure.
    int32_t answer = 0;
    void* data = &answer;
    int32_t bytes = sizeof answer;
    if (m_engine->Transfer(session.Id(), codecids::JpxInfoItemId, TransferFetch, &data, &bytes) != S_OK)
        return false;
    *flag = answer;
    return true;
}

bool BridgeHelper::QueryJpxSize(const char* fileName, int32_t* width, int32_t* height)
{
    if (!fileName || !width || !height || !EnsureCodec())
        return false;
    Session session(m_engine);
    if (!session.IsOpen() || !SendFileName(session.Id(), fileName))
        return false;
    // The caller's values go in with the request, and the caller's variables change only after
    // S_OK.
    int32_t size[2] = {*width, *height};
    void* data = size;
    int32_t bytes = sizeof size;
    if (m_engine->Transfer(session.Id(), codecids::JpxSizeItemId, TransferFetch, &data, &bytes) != S_OK)
        return false;
    *width = size[0];
    *height = size[1];
    return true;
}

bool BridgeHelper::ApplyJpx(const char* fileName, uint8_t option, int32_t width, int32_t height,
                            const void* source, int32_t newWidth, int32_t newHeight, void* target)
{
    // Both picture sizes are checked before the codec is loaded; the byte counts themselves are
    // not needed here.
    uint64_t unused = 0;
    if (!fileName || !source || !target || !dib24::BlockSize(width, height, &unused) ||
        !dib24::BlockSize(newWidth, newHeight, &unused))
        return false;
    if (!EnsureCodec())
        return false;
    Session session(m_engine);
    if (!session.IsOpen())
        return false;
    const CodecId& id = session.Id();
    if (m_engine->Configure(id, codecids::ApplySettingIdA, codecids::ApplySettingIdB, 0, 0, option) != S_OK)
        return false;

    auto* allocatorObject = new (std::nothrow) BridgeAllocator(m_owner);
    if (!allocatorObject)
        return false;
    allocatorObject->AddRef();
    Reference<BridgeAllocator> allocator(allocatorObject);
    // The allocator is set before Run, so the engine can make its output images through it.
    if (m_engine->SetAllocator(id, allocator.Get(), 0) != S_OK || !SendFileName(id, fileName))
        return false;

    auto* inputObject = new (std::nothrow) BridgeImage(m_owner);
    if (!inputObject)
        return false;
    inputObject->AddRef();
    Reference<BridgeImage> input(inputObject);
    ImageFormatRecord format{};
    format.width = width;
    format.height = height;
    if (input.Get()->Allocate(&format, 0, 0, 0) != S_OK)
        return false;
    // The whole source is read here, before the target is written: they may be one block.
    ArgbToDib24(source, input.Get()->GetBits(), width, height);
    if (m_engine->SetInput(id, 0, codecids::ImageStreamId, input.Get()) != S_OK)
        return false;
    if (m_engine->Run(id, 0, codecids::ImageStreamId) != S_OK)
        return false;
    // On a failed call the pointer is not looked at: it need not hold anything.
    ICodecImage* handedOut = nullptr;
    if (m_engine->GetOutput(id, 0, &handedOut) != S_OK)
        return false;
    // Takes over the engine's reference before the checks, so a refused image is released too.
    // When the engine hands back the input, each guard drops its own reference.
    Reference<ICodecImage> output(handedOut);
    BridgeImage* result = CheckedOutput(*allocator.Get(), input.Get(), output.Get(), newWidth, newHeight);
    if (!result)
        return false;
    Dib24ToArgb(result->GetBits(), target, newWidth, newHeight, 255);
    return true;
}
