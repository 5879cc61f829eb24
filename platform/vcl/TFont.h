// The class library's font: face name, size, style, colour, character set and pitch. Size is in
// points and Height in pixels at 96 dots per inch (Height = -Size * 96 / 72, a character height
// as LOGFONTA takes it); setting one sets the other. The HFONT is made on first use from a
// LOGFONTA and made anew after a change; OnChange tells the owning canvas.
#pragma once
#include "AnsiString.h"
#include "TColor.h"

#include <cstdint>
#include <functional>

enum TFontStyle
{
    fsBold,
    fsItalic,
    fsUnderline,
    fsStrikeOut,
};

// A set of font styles: s << fsBold adds, s >> fsBold removes, s.Contains(fsBold) asks.
class TFontStyles
{
  public:
    TFontStyles() = default;
    TFontStyles& operator<<(TFontStyle s)
    {
        m_bits |= Bit(s);
        return *this;
    }
    TFontStyles& operator>>(TFontStyle s)
    {
        m_bits &= uint8_t(~Bit(s));
        return *this;
    }
    bool Contains(TFontStyle s) const { return (m_bits & Bit(s)) != 0; }
    bool Empty() const { return m_bits == 0; }
    void Clear() { m_bits = 0; }
    bool operator==(const TFontStyles& o) const { return m_bits == o.m_bits; }
    bool operator!=(const TFontStyles& o) const { return m_bits != o.m_bits; }

  private:
    static uint8_t Bit(TFontStyle s) { return uint8_t(1u << unsigned(s)); }
    uint8_t m_bits = 0;
};

enum TFontPitch
{
    fpDefault,
    fpVariable,
    fpFixed,
};

using TFontCharset = BYTE;

class TFont
{
  public:
    // The screen's resolution the sizes convert with.
    static constexpr int PixelsPerInch = 96;

    TFont() = default;
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    AnsiString GetName() const { return m_name; }
    void SetName(const AnsiString& name);
    int GetSize() const;
    void SetSize(int points);
    int GetHeight() const { return m_height; }
    void SetHeight(int height);
    TFontStyles GetStyle() const { return m_style; }
    void SetStyle(TFontStyles style);
    TColor GetColor() const { return m_color; }
    void SetColor(TColor color);
    TFontCharset GetCharset() const { return m_charset; }
    void SetCharset(TFontCharset charset);
    TFontPitch GetPitch() const { return m_pitch; }
    void SetPitch(TFontPitch pitch);

    // The font made from the properties; the font keeps it.
    HFONT GetHandle();
    // The description the handle is made from.
    LOGFONTA Description() const;
    void Assign(const TFont& source);

    std::function<void()> OnChange;

  private:
    void Changed();
    void FreeHandle();

    AnsiString m_name = "MS Sans Serif";
    int m_height = -11; // 8 points
    TFontStyles m_style;
    TColor m_color = clWindowText;
    TFontCharset m_charset = DEFAULT_CHARSET;
    TFontPitch m_pitch = fpDefault;
    HFONT m_handle = nullptr;
};
