// The toolkit's 32-bit bitmap: skin pieces and pictures shown by components. Pixels are stored
// blue, green, red, alpha, top row first and without padding, like a picture layer's, so layer
// pixels copy in unchanged. A GBitmap changes size only by being made anew.
#pragma once
#include "GPoint.h"
#include "GRect.h"
#include "TGraphic.h"
#include "dib.h"

#include <memory>

class GBitmap : public TGraphic
{
  public:
    // Uninitialised pixels of the size.
    GBitmap(int width, int height);
    // The rectangle of the sheet, which it must lie inside (skins cut their pieces this way).
    GBitmap(const GBitmap& sheet, const GRect& rect);
    // The rectangle of rows of sheetWidth pixels (blue, green, red, alpha); it must lie inside them.
    GBitmap(const unsigned char* sheet, int sheetWidth, const GRect& rect);
    GBitmap(const GBitmap& other);
    GBitmap& operator=(const GBitmap&) = delete;
    ~GBitmap() override;

    // A new bitmap turned a quarter clockwise: source row r, column c goes to row c, column
    // (source height - 1 - r).
    static GBitmap* CreateRotated(const GBitmap& source);
    static GBitmap* Clone(const GBitmap& source) { return new GBitmap(source); }
    static GPoint GetSize(const GBitmap& bitmap) { return GPoint(bitmap.m_width, bitmap.m_height); }

    GPoint GetSize() const { return GPoint(m_width, m_height); }
    unsigned char* GetPixels() const { return m_pixels.get(); }
    const BITMAPINFOHEADER& GetInfoHeader() const { return m_header; }

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    // Sizes, files and streams do not change a GBitmap.
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool GetEmpty() const override { return false; }
    void LoadFromFile(const AnsiString&) override {}
    void SaveToFile(const AnsiString&) override {}

  protected:
    // Stretches the whole bitmap into the rectangle of the canvas (copying, alpha unused).
    void Draw(TCanvas* canvas, const TRect& rect) override;

  private:
    void Allocate(int width, int height);

    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<unsigned char[]> m_pixels;
    BITMAPINFOHEADER m_header{};
};
