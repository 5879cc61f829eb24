// A holder of one picture (a TBitmap here) that tells its user when it changes.
#pragma once
#include "TBitmap.h"

#include <functional>
#include <memory>

class TPicture
{
  public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The picture; null when there is none.
    TGraphic* GetGraphic() const { return m_graphic.get(); }
    // Takes a copy of the picture (null empties the holder).
    void SetGraphic(TGraphic* graphic);
    // The picture as a bitmap: an empty bitmap replaces a picture of another kind or none.
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
    void Assign(const TPicture* source) { SetGraphic(source ? source->m_graphic.get() : nullptr); }

    int GetWidth() const { return m_graphic ? m_graphic->GetWidth() : 0; }
    int GetHeight() const { return m_graphic ? m_graphic->GetHeight() : 0; }
    bool Empty() const { return !m_graphic || m_graphic->GetEmpty(); }

    // Raises EInvalidGraphic when the file is not a picture; the old picture stays then.
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);

    // Called after every change made through the holder; drawing on the bitmap's canvas calls
    // nothing (its user repaints).
    std::function<void()> OnChange;

  private:
    void Changed();

    std::unique_ptr<TGraphic> m_graphic;
};
