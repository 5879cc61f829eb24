// A text object that a test keeps in step with a style, as the text tool keeps the text it edits,
// and reads back: its size, its pixels of a colour, its layer as a PNG. Its own file, so that the
// tests of the tool's windows need not see the picture's text headers.
#pragma once
#include "GPoint.h"
#include "TextStyle.h"

#include <cstdint>
#include <memory>
#include <string>

namespace BV
{
class TextObject;
}

class TextLayerProbe
{
  public:
    // The text in Arial of the size, laid out with the style.
    TextLayerProbe(const TextStyle& style, const char* text, int size);
    ~TextLayerProbe();

    void SetStyle(const TextStyle& style);
    const TextStyle& GetStyle() const;
    GPoint GetSize() const;
    // Pixels of the colour (0x00RRGGBB) at any alpha above 0.
    int CountColour(uint32_t colour) const;
    // The layer's pixels with their alpha.
    bool SavePng(const std::string& path) const;

  private:
    std::unique_ptr<BV::TextObject> m_object;
};
