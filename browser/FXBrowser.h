// The effect browser: the 68 ready-made effect settings as sample thumbnails in square cells of
// the form's height; a click on one starts it on the current picture.
#pragma once
#include "TThumbBrowser.h"

class FxThumbBrowserItem;

class FXBrowser : public TThumbBrowser
{
  public:
    // The owner is not passed on: the panel that shows the browser takes it over.
    explicit FXBrowser(TComponent* owner);
    AnsiString ClassName() const override { return "FXBrowser"; }

    GPoint GetCellSize() override;
    GPoint GetSpacing() override { return GPoint(3, 3); }

    // One item per sample that loads ("media/EffectThumbs/NNN.jpg" below the program folder),
    // in index order; an index whose sample is missing or broken gets none, and the others keep
    // their own indices.
    void LoadEffectThumbnails();
    // The item of the index; none when its sample did not load.
    FxThumbBrowserItem* FindItem(int index) const;
};
