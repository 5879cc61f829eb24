// The class library's abstract picture: a size, whether it is empty or transparent, drawing
// into a rectangle of a canvas, and files.
#pragma once
#include "AnsiString.h"
#include "TRect.h"

class TCanvas;

class TGraphic
{
  public:
    TGraphic() = default;
    virtual ~TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual bool GetEmpty() const = 0;
    virtual bool GetTransparent() const { return m_transparent; }
    virtual void SetTransparent(bool transparent) { m_transparent = transparent; }

    // Raise EInvalidGraphic when the file cannot be read or written.
    virtual void LoadFromFile(const AnsiString& fileName) = 0;
    virtual void SaveToFile(const AnsiString& fileName) = 0;

  protected:
    friend class TCanvas;
    // Draws the picture stretched into the rectangle of the canvas (TCanvas::Draw, StretchDraw).
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;

  private:
    bool m_transparent = false;
};
