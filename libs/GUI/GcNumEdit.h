// A skinned field for a number within a range: only digits can be typed, the text is read back at
// every change, and Up and Down step the value, faster the longer they are held.
#pragma once
#include "GFunctor.h"
#include "GcEdit.h"

#include <memory>

class GcNumEdit : public GcEdit
{
  public:
    explicit GcNumEdit(GcComponent* owner);
    ~GcNumEdit() override;

    bool Accept(void* arg) override { return GcEdit::Accept(arg); }
    // The common attributes, then "Min" and "Max"; the value is not adjusted.
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    void EnabledChanged() override;
    void Changed() override;
    bool KeyDown(uint16_t key) override;
    bool KeyPress(char character) override;
    bool KeyUp(uint16_t key) override;

    double GetValue() const { return m_value; }
    // Truncated toward zero.
    int GetIntValue() const;
    // Limits the value to the range and shows it; false when it had to be limited. No callback.
    bool SetValue(double value);
    // Neither the value nor the text change.
    void SetRange(double minimum, double maximum);
    void SetStep(double step) { m_step = step; }
    // Takes the callback over.
    void SetOnChange(GFunctorBase1_void<GcNumEdit*>* callback);
    void FireChange();

  private:
    double Limited(double value) const;
    void ShowValue();

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_step = 1;
    bool m_updating = false;
    std::unique_ptr<GFunctorBase1_void<GcNumEdit*>> m_onChange;
    int m_repeatCount = 0;
};
