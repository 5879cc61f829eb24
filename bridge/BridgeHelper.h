// The codec channel: loads the codec engine module on the first question and carries every JPX
// question as one session on its engine.
//
// The module is loaded by absolute path from the folder this library lies in, never through the
// search path: "libJpxCodec.so" there, or the file named by $BROVISTA_JPX_CODEC, which must be an
// absolute path to a file in that same folder (anything else leaves the channel without a codec).
#pragma once
#include "ICodecEngine.h"
#include "module.h"

#include <cstdint>
#include <string>

class BridgeObject;

class BridgeHelper
{
  public:
    explicit BridgeHelper(BridgeObject* owner);
    // Releases the engine and frees the module.
    virtual ~BridgeHelper();
    BridgeHelper(const BridgeHelper&) = delete;
    BridgeHelper& operator=(const BridgeHelper&) = delete;

    // True when the engine is held; after a failed factory the next call tries it again.
    bool EnsureCodec();
    bool QueryJpxInfo(const char* fileName, int32_t* flag);
    bool QueryJpxSize(const char* fileName, int32_t* width, int32_t* height);
    bool ApplyJpx(const char* fileName, uint8_t option, int32_t width, int32_t height, const void* source,
                  int32_t newWidth, int32_t newHeight, void* target);

    // The absolute path of the engine module to load; empty when the configured one is refused.
    static std::string CodecPath();

  private:
    bool SendFileName(const CodecId& session, const char* fileName);

    BridgeObject* m_owner;
    HMODULE m_module = nullptr;
    ICodecEngine* m_engine = nullptr;
};
