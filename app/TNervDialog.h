// The splash window shown while the program starts: a plain white window on top of the others,
// centred on the desktop, as large as the skins' "splash.bmp". Its hidden panel hosts the peers
// of skinned combo boxes made while the services come up.
#pragma once
#include "TForm.h"

class TImage;
class TPanel;

class TNervDialog : public TForm
{
  public:
    // Raises the loading error when the bitmap cannot be loaded.
    explicit TNervDialog(TComponent* owner);
    ~TNervDialog() override;
    AnsiString ClassName() const override { return "TNervDialog"; }

    TImage* GetImage() const { return m_image; }
    // The hidden panel; whoever it is handed to may delete it (it leaves this window then).
    TPanel* GetHiddenPanel() const { return m_panel; }

  private:
    TImage* m_image = nullptr;
    TPanel* m_panel = nullptr;
};
