// PNG pictures embedded in icons, decoded with libpng from memory into blue, green, red, alpha
// rows, top row first. libpng reports errors by a long jump: it never crosses C++ objects here,
// since both steps run in frames that hold none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct IcoPngInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::string error;
};

class IcoPngReader
{
  public:
    IcoPngReader();
    ~IcoPngReader();
    IcoPngReader(const IcoPngReader&) = delete;
    IcoPngReader& operator=(const IcoPngReader&) = delete;

    // Reads the header; false when the data is no PNG libpng accepts.
    bool ReadInfo(const uint8_t* data, size_t size, IcoPngInfo& info);
    // Decodes the pixels into width * height * 4 bytes.
    bool ReadPixels(uint8_t* bgra, IcoPngInfo& info);

    // What libpng's callbacks see.
    struct Source
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t pos = 0;
        char message[128] = {};
    };

  private:
    void* m_png = nullptr;  // png_structp
    void* m_info = nullptr; // png_infop
    Source m_source;
};
