// The base of every effect's parameter panel: a border-less form holding the effect's controls,
// embedded in other windows, that reports each change to its effect.
//
// A panel adds its controls with the builders below, in the order they are to stand and take the
// focus, keeps them in members named as its design names them, and wires each to the parameter of
// the effect's table under its key (Bind...): a change of the control writes the parameter, moves
// its partner (the edit beside a bar, the bar of an edit) and tells the effect; UpdateControls
// sets every wired control from the parameters. Controls a table cannot describe (curves, dials,
// lists of files) keep handlers of the panel's own.
#pragma once
#include "AnsiString.h"
#include "TForm.h"

#include <cstdint>
#include <functional>
#include <vector>

class Effect;
class EffectEnv;
class EffectParam;
class InternEffect;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TCustomComboBox;
class TCustomRadioGroup;
class TFloatEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioGroup;
class TTrackBar;
class TWinControl;

class InternEffectPanel : public TForm
{
  public:
    // Coloured with the skin's dialog background.
    InternEffectPanel(TComponent* owner, Effect* effect);
    ~InternEffectPanel() override;

    // Sets every wired control from the effect's parameters; a panel with controls of its own
    // sets those after calling this.
    virtual void UpdateControls();
    // Every control change handler ends here: the effect tells its listener of a real change.
    virtual void ParamsChanged();

    // No selection range drawn in the track bar.
    static void HideTrackBarSelection(HWND trackBar);
    // A 0x00RRGGBB colour through the monitor gamma curves, for swatches.
    uint32_t GammaCorrectColor(uint32_t color);
    uint32_t PickColor(uint32_t color);
    void PickGradient(uint32_t* table);
    // The button's glyph: the button face with a rectangle of the colour (0x00RRGGBB, before the
    // monitor gamma) on it.
    void DrawColorButton(TBitBtn* button, uint32_t color);

    Effect* GetEffect() const { return m_effect; }

  protected:
    // The text of the string id; with a colon after it, as a field's caption.
    static AnsiString Caption(int stringId);
    static AnsiString FieldCaption(int stringId);
    // The lines of a string that the string table keeps on one line with "\n" between them.
    static AnsiString CaptionOfLines(int stringId);

    // Each control is made on the panel, or on `parent` (a group of the panel) where one is given.
    // A label at (left, top) as wide as its text.
    TLabel* AddLabel(int left, int top, const AnsiString& caption, TWinControl* parent = nullptr);
    // A label in a box of the width, 13 high.
    TLabel* AddLabel(int left, int top, int width, const AnsiString& caption, TWinControl* parent = nullptr);
    // Right aligned in its box, 13 high: its right edge stays where the layout puts it.
    TLabel* AddRightLabel(int left, int top, int width, const AnsiString& caption,
                          TWinControl* parent = nullptr);
    // A horizontal bar from minimum to maximum with a tick every `frequency` positions.
    TTrackBar* AddTrackBar(int left, int top, int width, int height, int minimum, int maximum, int frequency,
                           TWinControl* parent = nullptr);
    // The same over the range of the parameter under the key.
    TTrackBar* AddTrackBar(int left, int top, int width, int height, const char* key, int frequency,
                           TWinControl* parent = nullptr);
    // A numeric edit, 21 high, at the place in the tab order.
    TIntEdit* AddIntEdit(int left, int top, int width, int minimum, int maximum, int tabOrder,
                         TWinControl* parent = nullptr);
    TIntEdit* AddIntEdit(int left, int top, int width, const char* key, int tabOrder,
                         TWinControl* parent = nullptr);
    // An edit of a number with decimals, 21 high.
    TFloatEdit* AddFloatEdit(int left, int top, int width, float minimum, float maximum, int tabOrder,
                             TWinControl* parent = nullptr);
    // A check box, 17 high, captioned with the string id.
    TCheckBox* AddCheckBox(int left, int top, int width, int captionId, TWinControl* parent = nullptr);
    // A group box captioned with the string id.
    TGroupBox* AddGroupBox(int left, int top, int width, int height, int captionId,
                           TWinControl* parent = nullptr);
    // A group captioned with the string id (none for 0) whose items are the lines of `itemsId` (its
    // line breaks written as "\n" in the string table).
    TRadioGroup* AddRadioGroup(int left, int top, int width, int height, int captionId, int itemsId,
                               TWinControl* parent = nullptr);
    // A drop-down list, 21 high, of the lines of `itemsId`.
    TComboBox* AddComboBox(int left, int top, int width, int itemsId, TWinControl* parent = nullptr);
    // A button, 29 by 21, that shows a colour.
    TBitBtn* AddColorButton(int left, int top, TWinControl* parent = nullptr);

    // The parameter under the key as a track bar and its edit (either may be missing): moving one
    // writes the parameter and moves the other; `changed` then updates what else shows it.
    void BindBar(const char* key, TTrackBar* bar, TIntEdit* edit, std::function<void()> changed = {});
    // The same for a value the panel reads and writes itself.
    void BindBar(TTrackBar* bar, TIntEdit* edit, std::function<int()> get, std::function<void(int)> set,
                 std::function<void()> changed = {});
    // A switch as a check box (checked while it is off for a ParamControl::kCheckBoxOff entry);
    // `changed` then updates what depends on it.
    void BindCheckBox(const char* key, TCheckBox* box, std::function<void()> changed = {});
    // A number as the checked item of a group; a group with none checked leaves it as it is.
    void BindRadioGroup(const char* key, TCustomRadioGroup* group);
    // A number as the chosen item of a list; a list with none chosen leaves it as it is.
    void BindComboBox(const char* key, TCustomComboBox* box);
    // A colour as a button showing it, whose click asks the user for another.
    void BindColorButton(const char* key, TBitBtn* button);

    // A wired edit acts only when the user typed in it since it last acted, not whenever the focus
    // leaves it.
    void ActOnTypingOnly() { m_typingOnly = true; }
    // While the panel sets its own controls (refreshing them, or one from its partner), the
    // controls' change events are ignored: the parameters stay as they are and nothing is told.
    // Without this the events run as if the user made them.
    void IgnoreOwnChanges() { m_ignoreOwnChanges = true; }
    // True while an event comes from the panel setting its own controls, and they are ignored.
    bool IsOwnChange() const { return m_ignoreOwnChanges && m_settingControls; }

    // Marks the panel as setting its own controls for its life.
    class SettingControls
    {
      public:
        explicit SettingControls(InternEffectPanel* panel) : m_panel(panel), m_was(panel->m_settingControls)
        {
            panel->m_settingControls = true;
        }
        ~SettingControls() { m_panel->m_settingControls = m_was; }
        SettingControls(const SettingControls&) = delete;
        SettingControls& operator=(const SettingControls&) = delete;

      private:
        InternEffectPanel* m_panel;
        bool m_was;
    };

  private:
    EffectEnv* GetEnv() const;
    // The effect's entry under the key; a key the table lacks is a mistake of the panel.
    const EffectParam& Param(const char* key) const;
    InternEffect& Intern() const;

    Effect* m_effect;
    // Sets the wired controls from the parameters, in the order they were wired.
    std::vector<std::function<void()>> m_refresh;
    bool m_ignoreOwnChanges = false;
    bool m_settingControls = false;
    bool m_typingOnly = false;
};
