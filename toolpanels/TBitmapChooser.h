// The brush editor's tip chooser: a borderless pop-up with one flat button per picture of the tip
// picture file, four to a row in a scroll box. Choosing one gives the brush the editor shows that
// tip, softened once at the end with the brush's own soft edge; the chooser then hides and hands
// the focus back to the editor. It also hides when it loses the focus.
#pragma once
#include "BrushTipFile.h"
#include "TForm.h"

#include <cstdint>
#include <string>
#include <vector>

class TBrushDialog;
class TPanel;
class TScrollBox;
class TSpeedButton;

class TBitmapChooser : public TForm
{
  public:
    static constexpr int kButtonSide = 36;
    static constexpr int kColumns = 4;
    static constexpr int kGlyphSide = 32;

    // Reads the tip file (the program's own unless another is named) and makes the buttons; a
    // file that cannot be read leaves the chooser without buttons. The editor is not owned.
    TBitmapChooser(TComponent* owner, TBrushDialog* editor, const std::string& tipFile = std::string());
    ~TBitmapChooser() override;
    AnsiString ClassName() const override { return "TBitmapChooser"; }

    // Shows the chooser with its top-left corner at the screen point and takes the focus.
    void PopUp(int screenX, int screenY);
    void FormDeactivate(TObject* sender);
    // A tip button: the tip of its place goes to the editor's brush.
    void ButtonClick(TObject* sender);
    // The picture's index from a button's place in the scrolled box.
    int IndexOf(const TSpeedButton* button) const;

    const std::vector<BrushTipPicture>& GetPictures() const { return m_pictures; }
    const std::vector<TSpeedButton*>& GetButtons() const { return m_buttons; }

    // The glyph of a picture as 32 x 32 greys (255 - coverage): larger pictures reduced by the
    // mean of the pixels each glyph pixel covers, smaller ones centred on white. True when the
    // picture was reduced, and so is labelled with its side.
    static bool GlyphPixels(const BrushTipPicture& picture, std::vector<uint8_t>& grey);

    TPanel* Panel1 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;

  private:
    void Choose(int index);

    TBrushDialog* m_editor;
    std::vector<BrushTipPicture> m_pictures;
    // Owned by the scroll box.
    std::vector<TSpeedButton*> m_buttons;
};
