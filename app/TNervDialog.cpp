/*
 * Builds the whole splash window in its constructor: the style first, then the hidden panel, and
 * last the bitmap, whose size becomes the client area.
 */
#include "TNervDialog.h"

#include "ProgramFolders.h"
#include "TImage.h"
#include "TPanel.h"

TNervDialog::TNervDialog(TComponent* owner) : TForm(owner, 0)
{
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons());
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    TCustomForm::SetPosition(poScreenCenter);

    // Made without an owner, unlike the image: only the parent link ties it to this window.
    m_panel = new TPanel(nullptr);
    m_panel->SetVisible(false);
    m_panel->SetParent(this);

    m_image = new TImage(this);
    m_image->SetParent(this);
    GFileName file = GetSkinsFolder();
    file += "splash.bmp";
    // A bitmap that cannot be read raises here, before the window takes any size.
    m_image->GetPicture()->LoadFromFile(file.GetData());
    const int width = m_image->GetPicture()->GetWidth();
    const int height = m_image->GetPicture()->GetHeight();
    SetClientWidth(width);
    SetClientHeight(height);
    m_image->SetBounds(0, 0, width, height);
}

TNervDialog::~TNervDialog() = default;
