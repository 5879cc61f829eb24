/*
 * Holds one text object and passes style changes on to it, then reads back the size and the 32-bit
 * pixels it renders. Both pixel readers treat the layer as rows of width pixels with no padding
 * between them.
 */
#include "TextLayerProbe.h"

#include "PixMapARGB32.h"
#include "Png.h"
#include "TextObject.h"

TextLayerProbe::TextLayerProbe(const TextStyle& style, const char* text, int size)
    : m_object(std::make_unique<BV::TextObject>(style, GString(text), GString("Arial"), size, GPoint(20, 20),
                                                nullptr))
{
}

// Defined here, where TextObject is complete: the header only declares it forward, and unique_ptr
// cannot delete an incomplete type.
TextLayerProbe::~TextLayerProbe() = default;

void TextLayerProbe::SetStyle(const TextStyle& style)
{
    m_object->SetStyle(style);
}

const TextStyle& TextLayerProbe::GetStyle() const
{
    return m_object->GetStyle();
}

GPoint TextLayerProbe::GetSize() const
{
    return m_object->GetSize();
}

int TextLayerProbe::CountColour(uint32_t colour) const
{
    const PixMapARGB32* pixels = m_object->GetPixels(false);
    const auto* p = reinterpret_cast<const uint32_t*>(pixels->GetBits());
    int n = 0;
    // The top byte is the alpha, the low 24 bits the colour: for 0xFF0000, a pixel 0x80FF0000
    // counts and 0x00FF0000 does not.
    for (int i = 0; i < pixels->GetWidth() * pixels->GetHeight(); ++i)
        n += (p[i] >> 24) != 0 && (p[i] & 0xFFFFFF) == colour;
    return n;
}

bool TextLayerProbe::SavePng(const std::string& path) const
{
    PixMapARGB32* pixels = m_object->GetPixels(false);
    raster::Surface surface;
    surface.pixels = reinterpret_cast<uint32_t*>(pixels->GetBits());
    surface.width = pixels->GetWidth();
    surface.height = pixels->GetHeight();
    surface.stride = pixels->GetWidth();
    return display::SavePng(surface, path, display::PngAlpha::Keep);
}
