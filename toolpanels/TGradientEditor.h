// The colour gradient editor: the user creates, copies, deletes and renames gradients and edits the
// stops of one with the mouse (colour stops above a gradient bar, blend midpoints below it), its
// transparency and colour. It works on a copy of the program's library; OK deletes the removed
// gradients' files, writes the changed ones and makes the copy the program's library; Cancel
// throws the copy away.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"
#include "Gradients.h"

#include <functional>
#include <memory>

class CtColorChooser;
class GcButton;
class TGroupBox;
class TIntEdit;
class TLabel;
class TPaintBox;
class TStringGrid;
class TUpDown;

class TGradientEditor : public DialogSkinForm
{
  public:
    // Strip geometry: a position p is drawn at 4 + p * (kStripWidth - 8) / 0xffff.
    static constexpr int kStripWidth = 512;
    static constexpr int kStripHeight = 81;
    static constexpr int kStripLeft = 32;
    static constexpr int kStripTop = 184;

    // library: the holder of the program's library, replaced on OK.
    TGradientEditor(TComponent* owner, std::unique_ptr<Gradients>& library);
    ~TGradientEditor() override;
    AnsiString ClassName() const override { return "TGradientEditor"; }

    // The gradient edited, an index of the library; set before showing.
    int GetGradientIndex() const { return m_index; }
    void SetGradientIndex(int index) { m_index = index; }
    // The copy the edits go to while the editor is shown; null otherwise.
    Gradients* GetWorkingLibrary() const { return m_working.get(); }

    // A name the user gave: refused (false) when empty, not one plain file name (with warning 49372)
    // or, compared as lower case, the name of a gradient of the copy (with warning 49449).
    bool CheckName(const GString& name);

    // The actions of the buttons, for the buttons and the tests.
    void NewButtonClick(GcButton* button);
    void CopyButtonClick(GcButton* button);
    void DeleteButtonClick(GcButton* button);
    void RenameButtonClick(GcButton* button);
    void OkButtonClick(GcButton* button);
    void CancelButtonClick(GcButton* button);

    // Tests answer the name dialog with this instead (caption id, proposed text → name, empty for
    // Cancel); none restores the dialog.
    using NameAnswer = std::function<GString(int caption, const GString& text)>;
    static void SetNameAnswerForTests(NameAnswer answer);

    // Strip position of a strip x, and strip x of a position.
    static uint32_t PositionAt(int x);
    static int XOf(uint32_t position);

    TGroupBox* GroupBox1 = nullptr;
    std::unique_ptr<GcButton> NewButton;
    std::unique_ptr<GcButton> CopyButton;
    std::unique_ptr<GcButton> DeleteButton;
    std::unique_ptr<GcButton> RenameButton;
    TGroupBox* TranspBox = nullptr;
    TIntEdit* TranspEdit = nullptr;
    TUpDown* TranspEditA = nullptr;
    TLabel* PercentLabel = nullptr;
    TGroupBox* ColorBox = nullptr;
    std::unique_ptr<CtColorChooser> ColorSwatch;
    TStringGrid* GradientGrid = nullptr;
    TLabel* Status = nullptr;
    TPaintBox* Editor = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void FormShow();
    void FormClose();
    void FillGrid();
    Gradient* Edited() const;
    void Redraw();
    void DrawEditor();
    void UpdateStopControls();
    void UpdateStatus();
    void EditorMouseDown(int x, int y);
    void EditorMouseMove(int x, int y);
    void EditorMouseUp();
    void EditorDblClick();
    void ColorClick(GcButton* button);
    void TranspEditChange();
    void TranspArrowClick();
    void SetTransparency(int percent);
    // Asks for a name with the caption until an accepted one or Cancel; empty on Cancel.
    GString AskName(int caption, const GString& text);
    void MoveToRemoved(int index);

    std::unique_ptr<Gradients>& m_library;
    std::unique_ptr<Gradients> m_working;
    std::unique_ptr<Gradients> m_removed;
    int m_index = 0;
    bool m_ready = false;
    bool m_lifted = false;
    uint32_t m_liftedColor = 0;
    bool m_showingControls = false;
};
