// A stand-in for the codec bridge library for the tests of the program's side. It reads one word
// from the sidecar "<title>.jpx" beside a file and answers by it:
//   rotate      a quarter turn clockwise
//   same        the size stays; every colour byte is inverted, in place
//   size W H    W x H; the common top-left block is copied, the rest made 0x11
//   fail        every request fails
//   answer W H  GetJpxSize answers W x H; ApplyJpx must never be reached with it
// No sidecar: no JPX information. FakeBridgeStats reports what happened.
#include "IBridge.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct Stats
{
    int32_t instances = 0;
    int32_t attached = 0;
    int32_t detached = 0;
    int32_t deleted = 0;
    int32_t applyCalls = 0;
    int32_t lastApplyInPlace = 0; // source and target were the same block
    int32_t lastOption = -1;
    int32_t listenerBlocks = 0; // blocks taken from the program's listener and given back
};
Stats s_stats;

struct Behaviour
{
    std::string word;
    int32_t a = 0, b = 0;
};

bool ReadBehaviour(const char* fileName, Behaviour& out)
{
    std::string name = fileName ? fileName : "";
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    name += ".jpx";
    std::FILE* file = std::fopen(name.c_str(), "r");
    if (!file)
        return false;
    char word[32] = {};
    long a = 0, b = 0;
    const int fields = std::fscanf(file, "%31s %ld %ld", word, &a, &b);
    std::fclose(file);
    if (fields < 1)
        return false;
    out.word = word;
    out.a = int32_t(a);
    out.b = int32_t(b);
    return true;
}

class FakeBridge : public IBridge
{
  public:
    ~FakeBridge() override { ++s_stats.deleted; }
    bool AttachListener(IBridgeListener* listener) override
    {
        if (!m_listener)
            m_listener = listener;
        ++s_stats.attached;
        return true;
    }
    bool DetachListener(IBridgeListener* listener) override
    {
        if (listener != m_listener)
            return false;
        m_listener = nullptr;
        ++s_stats.detached;
        return true;
    }
    bool HasJpxInfo(const char* fileName, int32_t* flag) override
    {
        Behaviour b;
        const bool found = ReadBehaviour(fileName, b);
        if (found && b.word == "fail")
            return false;
        *flag = found ? 1 : 0;
        return true;
    }
    bool GetJpxSize(const char* fileName, int32_t* width, int32_t* height) override
    {
        Behaviour b;
        if (!ReadBehaviour(fileName, b) || b.word == "fail")
            return false;
        if (b.word == "rotate")
            std::swap(*width, *height);
        else if (b.word == "size" || b.word == "answer")
        {
            *width = b.a;
            *height = b.b;
        }
        return true;
    }
    bool ApplyJpx(const char* fileName, uint32_t option, int32_t width, int32_t height, const void* source,
                  int32_t newWidth, int32_t newHeight, void* target) override
    {
        ++s_stats.applyCalls;
        s_stats.lastApplyInPlace = source == target ? 1 : 0;
        s_stats.lastOption = int32_t(option & 0xFF);
        Behaviour b;
        if (!ReadBehaviour(fileName, b) || b.word == "fail" || b.word == "answer" || !m_listener)
            return false;
        const size_t bytes = size_t(width) * height * 4;
        // Works on a copy from the program's heap, as the real codec does.
        auto* copy = static_cast<uint8_t*>(m_listener->Allocate(int32_t(bytes)));
        if (!copy)
            return false;
        std::memcpy(copy, source, bytes);
        auto* out = static_cast<uint8_t*>(target);
        if (b.word == "rotate")
        {
            if (newWidth != height || newHeight != width)
                return false;
            // (x, y) goes to (height - 1 - y, x).
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    std::memcpy(out + (size_t(x) * newWidth + (height - 1 - y)) * 4,
                                copy + (size_t(y) * width + x) * 4, 4);
        }
        else if (b.word == "same")
        {
            for (size_t i = 0; i < bytes; i += 4)
            {
                out[i] = uint8_t(~copy[i]);
                out[i + 1] = uint8_t(~copy[i + 1]);
                out[i + 2] = uint8_t(~copy[i + 2]);
                out[i + 3] = 255;
            }
        }
        else
        {
            std::memset(out, 0x11, size_t(newWidth) * newHeight * 4);
            for (int32_t y = 0; y < height && y < newHeight; ++y)
                std::memcpy(out + size_t(y) * newWidth * 4, copy + size_t(y) * width * 4,
                            size_t(width < newWidth ? width : newWidth) * 4);
        }
        m_listener->Free(copy, int32_t(bytes));
        ++s_stats.listenerBlocks;
        return true;
    }

  private:
    IBridgeListener* m_listener = nullptr;
};
} // namespace

extern "C"
{
    __attribute__((visibility("default"))) bool InstantiateBridge(IBridge** bridge)
    {
        *bridge = new FakeBridge;
        ++s_stats.instances;
        return true;
    }
    __attribute__((visibility("default"))) bool DeleteBridge(IBridge* bridge)
    {
        delete bridge;
        return true;
    }
    // Copies the counters (eight 32-bit values in the order of Stats) and clears them with reset.
    __attribute__((visibility("default"))) void FakeBridgeStats(int32_t* out, bool reset)
    {
        std::memcpy(out, &s_stats, sizeof s_stats);
        if (reset)
            s_stats = Stats();
    }
}
