// The picture browser: a filmstrip of the pictures open in the main window, one item per picture
// in opening order, the active one highlighted. The main window drives it from its picture
// windows' events.
#pragma once
#include "TThumbBrowser.h"

class PicThumbBrowserItem;
namespace BV
{
class Picture;
}

class PicBrowser : public TThumbBrowser
{
  public:
    // The owner is not passed on: the panel that shows the browser takes it over.
    explicit PicBrowser(TComponent* owner);
    AnsiString ClassName() const override { return "PicBrowser"; }

    GPoint GetCellSize() override;
    GPoint GetSpacing() override { return GPoint(5, 5); }

    // A picture window opened: the picture's item, appended and current.
    void AddPicture(BV::Picture* picture);
    // A picture window closed: its item goes. The browser is arranged again either way.
    void RemovePicture(BV::Picture* picture);
    // The picture was saved or changed: the hint names its file in full and the item is drawn
    // again from the picture as it is now. Nothing for a picture without an item.
    void UpdatePictureName(BV::Picture* picture);
    // The picture's window became active: the old highlight goes, the picture's item is current.
    void SelectPicture(BV::Picture* picture);

    PicThumbBrowserItem* FindItem(const BV::Picture* picture) const;
    PicThumbBrowserItem* GetCurrentItem() const { return m_current; }

  private:
    PicThumbBrowserItem* m_current = nullptr;
};
