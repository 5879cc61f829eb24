/*
 * A label that passes its clicks on to the link it was built with; with a null link a click does
 * nothing.
 */
#include "TWebLink.h"

#include "GcWebLink.h"

TWebLink::TWebLink(TComponent* owner, GcWebLink* link) : TLabel(owner), m_link(link)
{
    SetParentColor(true);
    TFont* font = GetFont();
    font->SetCharset(1);
    font->SetStyle(TFontStyles());
    // Red sits in the low byte, so this is pure blue.
    font->SetColor(0xFF0000);
    font->SetHeight(-11);
    font->SetName("MS Sans Serif");
    SetCursor(crHandPoint);
    SetParentFont(false);
    OnClick = [this](TObject*)
    {
        if (m_link)
            m_link->OpenLink();
    };
}

TWebLink::~TWebLink() = default;
