/*
 * Builds the controls of a parameter panel and keeps them in step with an effect's parameters. The
 * Add functions create and place a control; a Bind call then gives it an event handler and appends
 * a closure to m_refresh that copies the parameter back into it. User input runs through the
 * handler into the parameter, then to a partner control, then to ParamsChanged; UpdateControls
 * runs the other way by replaying m_refresh. Wiring looks the parameter up at once and throws
 * without a built-in effect or a matching key, while colour and gradient picking fall back to free
 * procedures.
 */
#include "InternEffectPanel.h"

#include "ColorButtonGlyph.h"
#include "ColorVCL.h"
#include "Effect.h"
#include "EffectEnvProcs.h"
#include "EffectParam.h"
#include "InternEffect.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TFloatEdit.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioGroup.h"
#include "TTrackBar.h"
#include "window.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace
{
// The track bar style that draws a selection range.
constexpr LONG_PTR kSelectionRangeStyle = 0x20;

// The lines of a string whose line breaks the string table keeps as "\n".
AnsiString Lines(int stringId)
{
    GString text = LoadRStrGString(stringId);
    text.UnescapeNewlines();
    return text.GetData();
}

// Within the range whatever the order: a track bar refuses a minimum above its maximum, an edit
// lifts a maximum below its minimum.
template <class Control, class Value> void SetRange(Control* control, Value minimum, Value maximum)
{
    // Moving from 0..10 to 20..30 raises the maximum first, since 20 lies above the old 10. Moving
    // from 50..100 to 0..10 lowers the minimum first, since 0 does not exceed 100.
    if (minimum > control->GetMax())
    {
        control->SetMax(maximum);
        control->SetMin(minimum);
    }
    else
    {
        control->SetMin(minimum);
        control->SetMax(maximum);
    }
}
} // namespace

// The effect is held as a plain pointer and may be null: notifying and colour picking cope with
// that, the Bind functions do not.
InternEffectPanel::InternEffectPanel(TComponent* owner, Effect* effect) : TForm(owner, 0), m_effect(effect)
{
    SetBorderStyle(bsNone);
    SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
}

InternEffectPanel::~InternEffectPanel() = default;

void InternEffectPanel::UpdateControls()
{
    // The mark lasts for the whole replay, so handlers fired by it return early, provided the
    // panel has called IgnoreOwnChanges.
    const SettingControls setting(this);
    for (const std::function<void()>& refresh : m_refresh)
        refresh();
}

void InternEffectPanel::ParamsChanged()
{
    if (m_effect)
        m_effect->NotifyParamsChanged();
}

void InternEffectPanel::HideTrackBarSelection(HWND trackBar)
{
    if (!trackBar)
        return;
    // Only the one style bit is cleared; the others are written back as they were read.
    const LONG_PTR style = GetWindowLongPtrA(trackBar, GWL_STYLE);
    SetWindowLongPtrA(trackBar, GWL_STYLE, style & ~kSelectionRangeStyle);
}

// A null effect and one that is not an InternEffect both give null here, because dynamic_cast
// passes null through. Callers take null as the sign to use the application-wide tables and
// dialogs.
EffectEnv* InternEffectPanel::GetEnv() const
{
    auto* effect = dynamic_cast<InternEffect*>(m_effect);
    return effect ? &effect->GetEnv() : nullptr;
}

uint32_t InternEffectPanel::GammaCorrectColor(uint32_t color)
{
    EffectEnv* env = GetEnv();
    // The table is three runs of 256 bytes, red then green then blue, hence the offsets 256 and
    // 512 below. The top byte of the colour is dropped, so the result is always 0x00RRGGBB.
    const unsigned char* table = env ? env->GetGammaTable() : MonitorGammaTable.data();
    const uint32_t red = table[color >> 16 & 0xFF];
    const uint32_t green = table[256 + (color >> 8 & 0xFF)];
    const uint32_t blue = table[512 + (color & 0xFF)];
    return red << 16 | green << 8 | blue;
}

uint32_t InternEffectPanel::PickColor(uint32_t color)
{
    EffectEnv* env = GetEnv();
    return env ? env->PickColor(color) : PickColorProc(color);
}

void InternEffectPanel::PickGradient(uint32_t* table)
{
    if (EffectEnv* env = GetEnv())
        env->PickGradient(table);
    else
        PickGradientProc(table);
}

void InternEffectPanel::DrawColorButton(TBitBtn* button, uint32_t color)
{
    // The top byte is masked off first, so a colour that carries alpha can be passed as it is.
    SetColorButtonGlyph(button, GammaCorrectColor(color & 0x00FFFFFFu));
}

AnsiString InternEffectPanel::Caption(int stringId)
{
    return LoadRStr(stringId);
}

AnsiString InternEffectPanel::CaptionOfLines(int stringId)
{
    return Lines(stringId);
}

AnsiString InternEffectPanel::FieldCaption(int stringId)
{
    return LoadRStr(stringId) + ":";
}

TLabel* InternEffectPanel::AddLabel(int left, int top, const AnsiString& caption, TWinControl* parent)
{
    // The panel is the owner even when the label sits in a group; the parent only decides where it
    // appears and what its coordinates are relative to.
    TLabel* label = new TLabel(this);
    label->SetParent(parent ? parent : this);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

TLabel* InternEffectPanel::AddLabel(int left, int top, int width, const AnsiString& caption,
                                    TWinControl* parent)
{
    TLabel* label = new TLabel(this);
    label->SetParent(parent ? parent : this);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(caption);
    return label;
}

TLabel* InternEffectPanel::AddRightLabel(int left, int top, int width, const AnsiString& caption,
                                         TWinControl* parent)
{
    TLabel* label = new TLabel(this);
    label->SetParent(parent ? parent : this);
    // Automatic sizing goes off before the caption is set, as otherwise the box would shrink to
    // the text and its right edge would move.
    label->SetAutoSize(false);
    label->SetAlignment(taRightJustify);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(caption);
    return label;
}

TTrackBar* InternEffectPanel::AddTrackBar(int left, int top, int width, int height, int minimum, int maximum,
                                          int frequency, TWinControl* parent)
{
    TTrackBar* bar = new TTrackBar(this);
    bar->SetParent(parent ? parent : this);
    bar->SetBounds(left, top, width, height);
    SetRange(bar, minimum, maximum);
    bar->SetFrequency(frequency);
    return bar;
}

TTrackBar* InternEffectPanel::AddTrackBar(int left, int top, int width, int height, const char* key,
                                          int frequency, TWinControl* parent)
{
    // The lookup comes before the control is made, so an unknown key throws without leaving a
    // half-built bar behind. The limits are cut to whole numbers: a maximum of 2.5 would give a
    // bar ending at 2.
    const EffectParam& param = Param(key);
    return AddTrackBar(left, top, width, height, int(param.GetMinimum()), int(param.GetMaximum()), frequency,
                       parent);
}

TIntEdit* InternEffectPanel::AddIntEdit(int left, int top, int width, int minimum, int maximum, int tabOrder,
                                        TWinControl* parent)
{
    TIntEdit* edit = new TIntEdit(this);
    edit->SetParent(parent ? parent : this);
    edit->SetBounds(left, top, width, 21);
    edit->SetTabOrder(tabOrder);
    // The range goes through SetRange because the edit adjusts its limits when they cross, so the
    // order of the two calls matters.
    SetRange(edit, minimum, maximum);
    return edit;
}

TIntEdit* InternEffectPanel::AddIntEdit(int left, int top, int width, const char* key, int tabOrder,
                                        TWinControl* parent)
{
    const EffectParam& param = Param(key);
    return AddIntEdit(left, top, width, int(param.GetMinimum()), int(param.GetMaximum()), tabOrder, parent);
}

TFloatEdit* InternEffectPanel::AddFloatEdit(int left, int top, int width, float minimum, float maximum,
                                            int tabOrder, TWinControl* parent)
{
    TFloatEdit* edit = new TFloatEdit(this);
    edit->SetParent(parent ? parent : this);
    edit->SetBounds(left, top, width, 21);
    edit->SetTabOrder(tabOrder);
    SetRange(edit, minimum, maximum);
    return edit;
}

TCheckBox* InternEffectPanel::AddCheckBox(int left, int top, int width, int captionId, TWinControl* parent)
{
    TCheckBox* box = new TCheckBox(this);
    box->SetParent(parent ? parent : this);
    box->SetBounds(left, top, width, 17);
    box->SetCaption(LoadRStr(captionId));
    return box;
}

TGroupBox* InternEffectPanel::AddGroupBox(int left, int top, int width, int height, int captionId,
                                          TWinControl* parent)
{
    TGroupBox* group = new TGroupBox(this);
    group->SetParent(parent ? parent : this);
    group->SetBounds(left, top, width, height);
    group->SetCaption(LoadRStr(captionId));
    return group;
}

TRadioGroup* InternEffectPanel::AddRadioGroup(int left, int top, int width, int height, int captionId,
                                              int itemsId, TWinControl* parent)
{
    TRadioGroup* group = new TRadioGroup(this);
    group->SetParent(parent ? parent : this);
    group->SetBounds(left, top, width, height);
    // An id of 0 means no caption, so nothing is loaded for it.
    if (captionId)
        group->SetCaption(LoadRStr(captionId));
    group->GetItems()->SetText(Lines(itemsId));
    return group;
}

TComboBox* InternEffectPanel::AddComboBox(int left, int top, int width, int itemsId, TWinControl* parent)
{
    TComboBox* box = new TComboBox(this);
    box->SetParent(parent ? parent : this);
    box->SetStyle(csDropDownList);
    box->SetBounds(left, top, width, 21);
    box->GetItems()->SetText(Lines(itemsId));
    return box;
}

TBitBtn* InternEffectPanel::AddColorButton(int left, int top, TWinControl* parent)
{
    TBitBtn* button = new TBitBtn(this);
    button->SetParent(parent ? parent : this);
    button->SetBounds(left, top, 29, 21);
    return button;
}

// The strict counterpart of GetEnv: wiring has no fallback, so a missing or foreign effect is an
// error here.
InternEffect& InternEffectPanel::Intern() const
{
    auto* effect = dynamic_cast<InternEffect*>(m_effect);
    if (!effect)
        throw std::logic_error("a wired panel needs a built-in effect");
    return *effect;
}

// The reference returned is captured by the handlers and refresh closures, so the effect's
// parameter entries have to stay in place for as long as the panel can run them.
const EffectParam& InternEffectPanel::Param(const char* key) const
{
    const EffectParam* param = Intern().FindParam(key);
    if (!param)
        throw std::logic_error(std::string("no effect parameter ") + key);
    return *param;
}

void InternEffectPanel::BindBar(const char* key, TTrackBar* bar, TIntEdit* edit,
                                std::function<void()> changed)
{
    // Both lookups happen once, at wiring; the closures keep references and do not search by key
    // again.
    const EffectParam& param = Param(key);
    InternEffect& effect = Intern();
    BindBar(
        bar, edit, [&param, &effect] { return int(param.Get(effect)); },
        [&param, &effect](int value) { param.Set(effect, value); }, std::move(changed));
}

void InternEffectPanel::BindBar(TTrackBar* bar, TIntEdit* edit, std::function<int()> get,
                                std::function<void(int)> set, std::function<void()> changed)
{
    // The lambdas hold copies of the pointers and functions, so get and set must themselves
    // capture only things that outlive this call.
    if (bar)
        bar->OnChange = [this, bar, edit, get, set, changed](TObject*)
        {
            if (IsOwnChange())
                return;
            set(bar->GetPosition());
            if (edit)
            {
                // The edit is given get() and not the bar's position, so it shows the value as it
                // was stored, including anything set did to it. The mark ends with this block,
                // before changed and ParamsChanged run.
                const SettingControls setting(this);
                edit->SetPosition(get());
            }
            if (changed)
                changed();
            ParamsChanged();
        };
    // An edit fires whenever the focus leaves it.
    if (edit)
        edit->OnChange = [this, bar, edit, get, set, changed](TObject*)
        {
            if (IsOwnChange())
                return;
            // The flag is read when the event arrives, so ActOnTypingOnly works whether it is
            // called before or after the wiring.
            if (m_typingOnly)
            {
                if (!edit->GetModified())
                    return;
                // Cleared before the value is used, so leaving the edit again without typing does
                // nothing.
                edit->SetModified(false);
            }
            set(edit->GetPosition());
            if (bar)
            {
                const SettingControls setting(this);
                bar->SetPosition(get());
            }
            if (changed)
                changed();
            ParamsChanged();
        };
    // Registered even if one control is missing; the closure then sets just the other.
    m_refresh.push_back(
        [bar, edit, get]
        {
            if (bar)
                bar->SetPosition(get());
            if (edit)
                edit->SetPosition(get());
        });
    if (bar)
        HideTrackBarSelection(bar->GetHandle());
}

void InternEffectPanel::BindCheckBox(const char* key, TCheckBox* box, std::function<void()> changed)
{
    const EffectParam& param = Param(key);
    InternEffect& effect = Intern();
    // With kCheckBoxOff the meaning is inverted by comparing with off: a checked box gives true !=
    // true, so 0 is stored, and a stored 0 gives false != true, so the box is shown checked. For
    // other entries off is false and the comparison changes nothing.
    const bool off = param.GetControl() == ParamControl::kCheckBoxOff;
    box->OnClick = [this, box, &param, &effect, off, changed](TObject*)
    {
        if (IsOwnChange())
            return;
        param.Set(effect, box->GetChecked() != off ? 1 : 0);
        if (changed)
            changed();
        ParamsChanged();
    };
    m_refresh.push_back([box, &param, &effect, off] { box->SetChecked((param.Get(effect) != 0) != off); });
}

void InternEffectPanel::BindRadioGroup(const char* key, TCustomRadioGroup* group)
{
    const EffectParam& param = Param(key);
    InternEffect& effect = Intern();
    group->OnClick = [this, group, &param, &effect](TObject*)
    {
        // The index is the stored value itself, counted from 0, so the order of the items must
        // match the parameter's values. A negative index means no item is chosen and must not be
        // written.
        if (IsOwnChange() || group->GetItemIndex() < 0)
            return;
        param.Set(effect, group->GetItemIndex());
        ParamsChanged();
    };
    m_refresh.push_back([group, &param, &effect] { group->SetItemIndex(int(param.Get(effect))); });
}

void InternEffectPanel::BindComboBox(const char* key, TCustomComboBox* box)
{
    // Works as the radio group does: the position in the list is the number stored, so reordering
    // the strings changes what a stored value means.
    const EffectParam& param = Param(key);
    InternEffect& effect = Intern();
    box->OnChange = [this, box, &param, &effect](TObject*)
    {
        if (IsOwnChange() || box->GetItemIndex() < 0)
            return;
        param.Set(effect, box->GetItemIndex());
        ParamsChanged();
    };
    m_refresh.push_back([box, &param, &effect] { box->SetItemIndex(int(param.Get(effect))); });
}

void InternEffectPanel::BindColorButton(const char* key, TBitBtn* button)
{
    const EffectParam& param = Param(key);
    InternEffect& effect = Intern();
    // Going through int64_t wraps the number into 32 bits, so a stored -1 would read as
    // 0xFFFFFFFF.
    auto colour = [&param, &effect] { return uint32_t(int64_t(param.Get(effect))); };
    button->OnClick = [this, button, &param, &effect, colour](TObject*)
    {
        // There is no IsOwnChange test, since refreshing this button only redraws its glyph and
        // raises no click.
        uint32_t picked = PickColor(colour());
        // A parameter of colours alone keeps red, green and blue only; one of whole pixels keeps
        // the alpha byte the colour dialog gives.
        if (param.GetMaximum() == 0xFFFFFF)
            picked &= 0x00FFFFFFu;
        param.Set(effect, picked);
        // Reads the parameter again, so the swatch shows what was stored and not what was picked.
        DrawColorButton(button, colour());
        ParamsChanged();
    };
    m_refresh.push_back([this, button, colour] { DrawColorButton(button, colour()); });
    // Draws at once, so the button has its swatch before the first UpdateControls.
    DrawColorButton(button, colour());
}
