// The read-only picture information dialog: file name and type, size and resolution, saved state,
// selection and object count, and on a second page the picture's EXIF entries.
#pragma once
#include "DialogSkinForm.h"

#include <memory>
#include <string>

class GcButton;
class LoaderSrv;
class TGroupBox;
class TLabel;
class TListView;
class TPageControl;
class TTabSheet;
namespace BV
{
class Picture;
}

class TPicInfoDialog : public DialogSkinForm
{
  public:
    // The loader service names the picture's format; without one the format shows as unknown.
    TPicInfoDialog(TComponent* owner, BV::Picture* picture, const LoaderSrv* loader);
    ~TPicInfoDialog() override;
    AnsiString ClassName() const override { return "TPicInfoDialog"; }

    // The name in at most 30 characters: "..." and the end of the name without its folder when
    // that is too long, else the path's start, "..." and its end. Cut between UTF-8 characters.
    static std::string ShortenFileName(const std::string& path);

    // Fills the fields from the picture; without one the dialog closes.
    void FormShow(TObject* sender);

    TPageControl* PageControl = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TLabel* FileName = nullptr;
    TLabel* DataType = nullptr;
    TLabel* Size = nullptr;
    TLabel* Resolution = nullptr;
    TLabel* Saved = nullptr;
    TLabel* Mask = nullptr;
    TLabel* Objects = nullptr;
    TListView* ExifGrid = nullptr;
    std::unique_ptr<GcButton> OkButton;

  private:
    void OkClick(GcButton* button);

    BV::Picture* m_picture = nullptr;
    const LoaderSrv* m_loader = nullptr;
};
