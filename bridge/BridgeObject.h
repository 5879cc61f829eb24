// The library's bridge object: keeps the program's listener, through which every pixel block for
// the codec is taken and given back, and hands the three JPX questions to its codec channel.
#pragma once
#include "IBridge.h"

#include <cstdint>
#include <memory>

class BridgeHelper;

class BridgeObject final : public IBridge
{
  public:
    BridgeObject();
    ~BridgeObject() override;
    BridgeObject(const BridgeObject&) = delete;
    BridgeObject& operator=(const BridgeObject&) = delete;

    bool AttachListener(IBridgeListener* listener) override;
    bool DetachListener(IBridgeListener* listener) override;
    bool HasJpxInfo(const char* fileName, int32_t* flag) override;
    bool GetJpxSize(const char* fileName, int32_t* width, int32_t* height) override;
    bool ApplyJpx(const char* fileName, uint32_t option, int32_t width, int32_t height, const void* source,
                  int32_t newWidth, int32_t newHeight, void* target) override;

    // The listener's block, or null without a listener.
    void* Allocate(int32_t size);
    // Gives a block back to the listener; nothing without one.
    void Free(void* block, int32_t size);

    // The installation value of the module at modulePath (see AppDataFolders); -1 when not found.
    int32_t ReadInstallValue(const char* modulePath);

  private:
    IBridgeListener* m_listener = nullptr;
    // Null only when it could not be made: the JPX questions then answer false.
    std::unique_ptr<BridgeHelper> m_helper;
};
