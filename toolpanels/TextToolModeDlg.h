// The text tool's option panel: the font (the screen's font families) and size fields, the bold,
// italic, underline and strike-out toggles, the text colour, the three alignments and "Other",
// which opens the text effects dialog. Its fields act on the text being edited through the tool;
// the tool shows the edited text's attributes on them. A task-assistant title page may register
// to be shown the panel's state and to set it.
#pragma once
#include "GString.h"
#include "TextPanel.h"
#include "ToolParamsDlg.h"
#include "TutorTextDlgControlsState.h"

#include <cstdint>
#include <memory>
#include <vector>

class CtColorChooser;
class EditTitleDlg;
class GcButton;
class GcButtonGroup;
class GcComboBox;
class TTextDialog;
class TextToolMode;

class TextToolModeDlg : public ToolParamsDlg, public TextPanel
{
  public:
    // The size a text gets when the size field holds no number.
    static constexpr int kDefaultFontSize = 36;
    static constexpr int kMinFontSize = 1;
    static constexpr int kMaxFontSize = 200;

    // The panel of the tool (not owned; may be none). The font field lists the families given,
    // or the screen's when none are given; it starts on "Arial Black" when they hold it, else on
    // "Arial".
    explicit TextToolModeDlg(TextToolMode* tool, const std::vector<GString>* fonts = nullptr);
    ~TextToolModeDlg() override;

    // ---- Handlers of the fields
    void OnFontChanged(GcComboBox* combo);
    // A number is held to 1..200 (the field shows the value used); other text changes nothing.
    void OnSizeChanged(GcComboBox* combo);
    void OnBold(GcButton* button);
    void OnItalic(GcButton* button);
    void OnUnderline(GcButton* button);
    void OnStrikeout(GcButton* button);
    void OnAlignLeft(GcButton* button);
    void OnAlignCenter(GcButton* button);
    void OnAlignRight(GcButton* button);
    void OnColorChanged(CtColorChooser* chooser);
    void OnOtherClicked(GcButton* button);

    // ---- TextPanel
    ToolParamsDlg* GetDialog() override { return this; }
    GString GetFontName() override;
    int GetFontSize() override;
    void ShowFontName(const GString& name) override;
    void ShowFontSize(int size) override;
    // Bold, italic and underline tell a registered title page; strike-out does not.
    void ShowBold(bool down) override;
    void ShowItalic(bool down) override;
    void ShowUnderline(bool down) override;
    void ShowStrikeout(bool down) override;
    void ShowColor(uint32_t color) override;
    void CloseTextDialog() override;

    // ---- The title page
    // Registers the page to keep informed; none unregisters.
    void SetEditTitleDlg(EditTitleDlg* page) { m_editTitleDlg = page; }
    EditTitleDlg* GetEditTitleDlg() const { return m_editTitleDlg; }
    // Every item of the font or the size field, one a line.
    GString GetFontItems();
    GString GetSizeItems();
    void SaveControlsState(TutorTextDlgControlsState& state);
    // The fields take the state, each followed by its handler; then the tool's style takes the
    // shadow and relief values and is applied.
    void RestoreControlsState(const TutorTextDlgControlsState& state);
    // A registered page is shown the panel's state.
    void NotifyEditTitleDlg();

    TextToolMode* GetTool() const { return m_tool; }
    GcComboBox* GetFontCombo() const { return m_fontCombo.get(); }
    GcComboBox* GetSizeCombo() const { return m_sizeCombo.get(); }
    GcButton* GetBoldButton() const { return Bold.get(); }
    GcButton* GetItalicButton() const { return Italic.get(); }
    GcButton* GetUnderlineButton() const { return Underline.get(); }
    GcButton* GetStrikeoutButton() const { return Strikeout.get(); }
    CtColorChooser* GetColorChooser() const { return m_colorChooser.get(); }
    GcButton* GetAlignLeftButton() const { return TextAlignLeft.get(); }
    GcButton* GetAlignCenterButton() const { return TextAlignCenter.get(); }
    GcButton* GetAlignRightButton() const { return TextAlignRight.get(); }
    GcButton* GetOtherButton() const { return m_otherButton.get(); }
    // The text effects dialog "Other" opened; none while there is none.
    TTextDialog* GetTextDialog() const { return m_textDialog.get(); }

  private:
    TextToolMode* m_tool;
    EditTitleDlg* m_editTitleDlg = nullptr;
    std::unique_ptr<GcComboBox> m_fontCombo;
    std::unique_ptr<GcComboBox> m_sizeCombo;
    std::unique_ptr<GcButton> Bold;
    std::unique_ptr<GcButton> Italic;
    std::unique_ptr<GcButton> Underline;
    std::unique_ptr<GcButton> Strikeout;
    std::unique_ptr<CtColorChooser> m_colorChooser;
    std::unique_ptr<GcButton> TextAlignLeft;
    std::unique_ptr<GcButton> TextAlignCenter;
    std::unique_ptr<GcButton> TextAlignRight;
    std::unique_ptr<GcButton> m_otherButton;
    std::unique_ptr<TTextDialog> m_textDialog;
    // Set while the panel writes a field itself: an editable field reports that as a change.
    bool m_showing = false;
};
