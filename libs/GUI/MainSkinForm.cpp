/*
 * Sets the base form's fields for the main window; running after the SkinForm constructor, these
 * values replace what it left.
 */
#include "MainSkinForm.h"

MainSkinForm::MainSkinForm(TComponent* owner) : SkinForm(owner)
{
    m_formKind = KindMain;
    m_hasBorder = true;
    m_hasTitleBar = true;
    m_hasMenuBar = true;
    m_resizable = true;
    m_eraseBackground = false;
    m_showIconButton = false;
    m_showMinimizeButton = true;
    m_showMaximizeButton = true;
    m_showCloseButton = true;
    m_titleDoubleClickMaximizes = true;
    SetCentered(false);
}
