// Our codec engine: answers the bridge's JPX questions from the information file beside the
// picture and applies it to the pictures the bridge hands over. It trusts nothing it is handed:
// lengths, identifiers and image headers are checked before use.
#pragma once
#include "ICodecEngine.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class JpxCodecEngine final : public ICodecEngine
{
  public:
    // Starts with one reference, the creator's.
    JpxCodecEngine();

    HRESULT QueryInterface(const CodecId& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT OpenSession(CodecId kind, CodecId* session, CodecId stream, int32_t reserved,
                        int32_t* extra) override;
    HRESULT CloseSession(CodecId session, int32_t reserved) override;
    HRESULT Unused5() override;
    HRESULT Configure(CodecId session, CodecId settingA, CodecId settingB, int32_t reserved1,
                      int32_t reserved2, int32_t option) override;
    HRESULT Unused7() override;
    HRESULT SetInput(CodecId session, int32_t reserved, CodecId stream, ICodecImage* image) override;
    HRESULT Transfer(CodecId session, CodecId item, int32_t kind, void** data, int32_t* length) override;
    HRESULT SetAllocator(CodecId session, ICodecAllocator* allocator, int32_t reserved) override;
    HRESULT Run(CodecId session, int32_t reserved, CodecId stream) override;
    HRESULT GetOutput(CodecId session, int32_t reserved, ICodecImage** image) override;

  private:
    struct Session
    {
        bool hasFileName = false;
        std::string fileName;
        uint8_t option = 0;
        ICodecAllocator* allocator = nullptr;
        ICodecImage* input = nullptr;
        ICodecImage* output = nullptr;
    };

    ~JpxCodecEngine();
    Session* Find(const CodecId& id);
    static void Drop(Session& session);
    HRESULT ReceiveFileName(Session& session, void** data, int32_t* length);

    std::atomic<int32_t> m_count{1};
    uint64_t m_nextSession = 1;
    std::map<uint64_t, Session> m_sessions;
};
