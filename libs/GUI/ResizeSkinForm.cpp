/*
 * Sets the base form's fields for a resizable window and then gives it the picture-window skin.
 */
#include "ResizeSkinForm.h"

#include "SkinSrv.h"

ResizeSkinForm::ResizeSkinForm(TComponent* owner) : SkinForm(owner)
{
    m_hasBorder = true;
    m_hasTitleBar = true;
    m_hasMenuBar = false;
    m_resizable = true;
    m_eraseBackground = false;
    m_showIconButton = false;
    m_showMinimizeButton = false;
    m_showMaximizeButton = true;
    m_showCloseButton = true;
    m_titleDoubleClickMaximizes = true;
    m_scrollWithScrollWindow = false;
    SetCentered(true);
    // With no skin service the form keeps whatever skin the base constructor left.
    if (SkinSrv* skins = SkinSrv::GetInstance())
        SetFormSkin(skins->GetPicWinSkin());
}
