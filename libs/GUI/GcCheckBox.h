// A component that wraps a VCL check box filling its peer, optionally kept equal to an observable
// flag in both directions.
#pragma once
#include "GFunctor.h"
#include "GcComponent.h"

#include <memory>

class GObsBool;
class TCheckBox;

class GcCheckBox : public GcComponent
{
  public:
    using Callback = GFunctorBase1_void<GcCheckBox*>;

    explicit GcCheckBox(GcComponent* owner);
    ~GcCheckBox() override;

    void SetCaption(const GString& caption) override;
    void SetBackgroundColor(const GColor& color) override;
    void Resized() override;
    void EnabledChanged() override;

    // A change of state reports a click, so the callback hears changes made by code too.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    // Takes ownership; none allowed.
    void SetOnChange(Callback* callback) { m_onChange.reset(callback); }
    // The box follows the flag and the flag the box until either of them is destroyed; a second
    // binding replaces the first.
    void BindToFlag(GObsBool* flag);
    GObsBool* GetBoundFlag() const { return m_flag; }
    TCheckBox* GetCheckBox() const { return m_box.get(); }

  private:
    class FlagListener;

    void BoxClicked();
    void QuietUpdate(bool value);
    void Unbind();

    bool m_checked = false;
    std::unique_ptr<TCheckBox> m_box;
    GObsBool* m_flag = nullptr;
    // Owned by the flag; it tells the box when the flag deletes it.
    FlagListener* m_listener = nullptr;
    std::unique_ptr<Callback> m_onChange;
};
