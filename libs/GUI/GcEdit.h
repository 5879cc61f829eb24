// A single-line text field in the controls skin's edit frame; the base of the numeric field. The
// component sees every key of its edit first: an operation answering true consumes the key.
#pragma once
#include "GcComponent.h"

#include <cstdint>
#include <memory>

class XEdit;

class GcEdit : public GcComponent
{
  public:
    explicit GcEdit(GcComponent* owner);
    ~GcEdit() override;

    // Sets the edit's text (its change follows); the component's own caption stays.
    void SetCaption(const GString& text) override;
    void Paint(GCanvas* canvas) override;
    void Resized() override;

    // After every change of the edit's text.
    virtual void Changed() {}
    virtual bool KeyDown(uint16_t /*key*/) { return false; }
    virtual bool KeyPress(char /*character*/) { return false; }
    virtual bool KeyUp(uint16_t /*key*/) { return false; }

    XEdit* GetEditControl() const { return m_edit.get(); }

  private:
    std::unique_ptr<XEdit> m_edit;
};
