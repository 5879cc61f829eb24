/*
 * Keeps its own TBitmap copy of the picture it is given, so later changes to the source do not
 * show here. A new bitmap is filled before it replaces the held one, which therefore survives a
 * copy or load that throws. OnChange runs last and sees the new picture.
 */
#include "TPicture.h"

#include "TCanvas.h"

void TPicture::SetGraphic(TGraphic* graphic)
{
    // Null on an empty holder also returns here, without OnChange.
    if (graphic == m_graphic.get())
        return;
    if (!graphic)
        m_graphic.reset();
    else
    {
        auto copy = std::make_unique<TBitmap>();
        if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
            copy->Assign(bitmap);
        else
        {
            // Any other kind is kept as its pixels.
            copy->SetSize(graphic->GetWidth(), graphic->GetHeight());
            copy->GetCanvas()->Draw(0, 0, graphic);
        }
        copy->SetTransparent(graphic->GetTransparent());
        m_graphic = std::move(copy);
    }
    Changed();
}

TBitmap* TPicture::GetBitmap()
{
    // Fires OnChange when it has to make the bitmap, so a mere read can notify.
    auto* bitmap = dynamic_cast<TBitmap*>(m_graphic.get());
    if (!bitmap)
    {
        auto fresh = std::make_unique<TBitmap>();
        bitmap = fresh.get();
        m_graphic = std::move(fresh);
        Changed();
    }
    return bitmap;
}

void TPicture::LoadFromFile(const AnsiString& fileName)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile(fileName);
    m_graphic = std::move(bitmap);
    Changed();
}

void TPicture::SaveToFile(const AnsiString& fileName)
{
    if (m_graphic)
        m_graphic->SaveToFile(fileName);
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}
