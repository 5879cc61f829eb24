/*
 * Sets the frame options of a skinned dialog, then its skin, then its position; when there is no
 * skin service, the skin step is left out.
 */
#include "DialogSkinForm.h"

#include "SkinSrv.h"

DialogSkinForm::DialogSkinForm(TComponent* owner) : SkinForm(owner)
{
    m_hasBorder = true;
    m_hasTitleBar = true;
    m_hasMenuBar = false;
    m_resizable = false;
    m_eraseBackground = true;
    m_showIconButton = false;
    m_showMinimizeButton = false;
    m_showMaximizeButton = false;
    m_showCloseButton = true;
    m_titleDoubleClickMaximizes = false;
    SetCentered(true);
    if (SkinSrv* skins = SkinSrv::GetInstance())
        SetFormSkin(skins->GetDialogSkin());
    PlaceOverMainWindow();
}
