/*
 * Hosts an XEdit in the component's window and paints the skin's frame around it. Text changes
 * reach the virtual Changed, and Resized keeps the edit inside the frame that Paint draws.
 */
#include "GcEdit.h"

#include "GBitmap.h"
#include "GButtonPhases.h"
#include "GCanvas.h"
#include "GFormSkin.h"
#include "SkinSrv.h"
#include "XEdit.h"

namespace
{
// The normal image of a phase of the controls skin; none without skins.
const GBitmap* ControlsPiece(const char* name)
{
    // Each step may yield null, and Paint then leaves that piece out.
    SkinSrv* skins = SkinSrv::GetInstance();
    GFormSkin* controls = skins ? skins->GetControlsSkin() : nullptr;
    GButtonPhases* phases = controls ? controls->GetButtonPhases(name) : nullptr;
    return phases ? phases->GetNormal() : nullptr;
}
} // namespace

GcEdit::GcEdit(GcComponent* owner) : GcComponent(owner, 0), m_edit(std::make_unique<XEdit>(this))
{
    m_edit->OnChange = [this](TObject*) { Changed(); };
    m_edit->SetParent(GetPeer());
    // Comes after the edit exists, because Resized places it.
    SetSize(30, 23);
}

GcEdit::~GcEdit()
{
    // The edit goes before the peer it lives in, and calls back no more.
    m_edit->OnChange = nullptr;
    m_edit->SetParent(nullptr);
    m_edit.reset();
}

void GcEdit::SetCaption(const GString& text)
{
    m_edit->SetModified(true);
    m_edit->SetText(AnsiString(text.GetData()));
}

void GcEdit::Resized()
{
    // At the initial size of 30 by 23 the edit is 20 by 13, with 5 pixels free on each side.
    m_edit->SetBounds(5, 5, GetWidth() - 10, 13);
}

void GcEdit::Paint(GCanvas* canvas)
{
    const int w = GetWidth();
    const int h = GetHeight();
    if (const GBitmap* left = ControlsPiece("NeSoloLeft"))
        canvas->DrawBitmap(GPoint(0, 0), *left);
    if (const GBitmap* right = ControlsPiece("NeSoloRight"))
        canvas->DrawBitmap(GPoint(w - 3, 0), *right);
    // The strips fill the gap between the 3-pixel corners: at width 30 they run from 3 to 27.
    if (const GBitmap* top = ControlsPiece("NeSoloGrdTop"))
        PaintColorStrip(false, *top, 3, w - 3, 0);
    if (const GBitmap* bottom = ControlsPiece("NeSoloGrdBottom"))
        PaintColorStrip(false, *bottom, 3, w - 3, h - 3);
    canvas->FillRect(GRect(3, 3, w - 3, h - 3), GColor(255, 255, 255, 255));
}
