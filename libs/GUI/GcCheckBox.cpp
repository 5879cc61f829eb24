/*
 * Mirrors a VCL check box and, if bound, an observable flag. Clicks of the box run through
 * BoxClicked to the change callback and then to the flag; changes of the flag come back through
 * the listener to QuietUpdate. The circle ends there, because m_checked already holds the value by
 * the time the flag answers.
 */
#include "GcCheckBox.h"

#include "GObsBool.h"
#include "GcContainer.h"
#include "TCheckBox.h"

namespace
{
constexpr TColor kBoxColor = 0xE3D1CA;
}

// The flag's end of a binding. Whichever side goes first cuts it: the box removes the listener
// from the flag, the flag's deleting it tells the box.
class GcCheckBox::FlagListener : public GFunctorBase1_void<bool>
{
  public:
    explicit FlagListener(GcCheckBox* box) : m_box(box) {}
    ~FlagListener() override
    {
        if (m_box)
        {
            m_box->m_flag = nullptr;
            m_box->m_listener = nullptr;
        }
    }

    void Invoke(bool value) override
    {
        if (m_box)
            m_box->QuietUpdate(value);
    }
    bool IsEqual(const GFunctorBase1_void<bool>& other) const override { return &other == this; }

    GcCheckBox* m_box;
};

GcCheckBox::GcCheckBox(GcComponent* owner)
    : GcComponent(owner, 0), m_box(std::make_unique<TCheckBox>(nullptr))
{
    m_box->SetColor(kBoxColor);
    m_box->OnClick = [this](TObject*) { BoxClicked(); };
    m_box->SetParent(GetPeer());
    m_box->SetText("");
}

GcCheckBox::~GcCheckBox()
{
    Unbind();
    // The box leaves the parent while it still exists, and its handler is cleared before it is
    // freed, so no late click reaches a half-destroyed component.
    if (GcContainer* parent = GetParent())
        parent->RemoveControl(m_box.get());
    m_box->OnClick = nullptr;
    m_box.reset();
    m_onChange.reset();
}

void GcCheckBox::Unbind()
{
    if (!m_listener)
        return;
    FlagListener* listener = m_listener;
    GObsBool* flag = m_flag;
    // Cut first: if the flag deletes the listener during removal, its destructor finds no box and
    // leaves the members alone.
    listener->m_box = nullptr;
    m_listener = nullptr;
    m_flag = nullptr;
    flag->RemoveListener(listener);
}

void GcCheckBox::SetCaption(const GString& caption)
{
    // The effective colour may come from the parent, so it is read afresh here and on each resize.
    m_box->SetColor(static_cast<TColor>(GetBackgroundColor().GetBGR()));
    m_box->SetText(caption.GetData());
    GcComponent::SetCaption(caption);
}

void GcCheckBox::SetBackgroundColor(const GColor& color)
{
    GcComponent::SetBackgroundColor(color);
    m_box->SetColor(static_cast<TColor>(color.GetBGR()));
}

void GcCheckBox::Resized()
{
    m_box->SetColor(static_cast<TColor>(GetBackgroundColor().GetBGR()));
    m_box->SetBounds(0, 0, GetWidth(), GetHeight());
}

void GcCheckBox::EnabledChanged()
{
    m_box->SetEnabled(IsEnabled());
}

void GcCheckBox::SetChecked(bool checked)
{
    m_checked = checked;
    m_box->SetChecked(checked);
}

void GcCheckBox::BindToFlag(GObsBool* flag)
{
    Unbind();
    if (!flag)
        return;
    m_flag = flag;
    m_listener = new FlagListener(this);
    flag->AddListener(m_listener);
    // The flag's value wins at binding; the binding is already in place, so a resulting click
    // writes the same value back.
    SetChecked(flag->Get());
}

void GcCheckBox::BoxClicked()
{
    m_checked = m_box->GetChecked();
    if (m_onChange)
        m_onChange->Invoke(this);
    // The callback may have cut the binding.
    if (m_flag)
        *m_flag = m_box->GetChecked();
}

void GcCheckBox::QuietUpdate(bool value)
{
    if (value == m_checked)
        return;
    m_checked = value;
    m_box->SetChecked(value);
}
