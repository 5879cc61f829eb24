// One skin: named integers, snippets, button phases and border phases cut out of the skin's image
// as its descriptor says. A skin is made once and never changes; it owns every piece in its maps,
// and users borrow them for the skin's lifetime.
#pragma once
#include "GBorderPhasesMap.h"
#include "GButtonPhasesMap.h"
#include "IntValueMap.h"
#include "SnippedMap.h"

class GImageSource;
class GSkinDescriptor;
class GStream;

class GSkin
{
  public:
    // Decodes the image of the stream through the image source and cuts the descriptor's pieces
    // from it. An image that cannot be decoded (or no source) leaves the skin empty; invalid entries
    // are skipped. The descriptor and the stream are used only here.
    GSkin(const GSkinDescriptor& descriptor, GStream& image, GImageSource* source);
    GSkin(const GSkin&) = delete;
    GSkin& operator=(const GSkin&) = delete;
    virtual ~GSkin();

    // 0 when missing.
    int GetIntValue(const GString& name) const;
    // None when missing.
    GBitmap* GetSnippet(const GString& name) const;
    GButtonPhases* GetButtonPhases(const GString& name) const;
    GBorderPhases* GetBorderPhases(const GString& name) const;

    // The decoded image the pieces are cut from: rows of width pixels.
    struct Sheet
    {
        const unsigned char* pixels;
        int width;
        int height;
    };

  private:
    void ReadSections(const GSkinDescriptor& descriptor, const Sheet& sheet);

    IntValueMap m_intValues;
    SnippedMap m_snippets;
    GButtonPhasesMap m_buttonPhases;
    GBorderPhasesMap m_borderPhases;
};
