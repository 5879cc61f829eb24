// The skinned push button: drawn from a skin's five button phases or, without them, as a flat
// text button with an optional glyph. Reports clicks, may carry a drop-down arrow with its own
// callback, may toggle, fire on press, or belong to a group in which one button is down.
#pragma once
#include "GFunctor.h"
#include "GcComponent.h"

#include <cstdint>
#include <memory>

class GButtonPhases;
class GcButtonGroup;
class SkinSrv;
class TGraphic;

class GcButton : public GcComponent
{
  public:
    using Callback = GFunctorBase1_void<GcButton*>;

    enum State : uint8_t
    {
        Normal = 0,
        Hot = 1,
        Pressed = 2,
        Down = 3
    };

    explicit GcButton(GcComponent* owner);
    ~GcButton() override;

    void SetCaption(const GString& caption) override;
    bool Accept(void* arg) override { return GcComponent::Accept(arg); }
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    bool HandleShortCut(uint16_t shortCut) override;
    bool HandleMessage(TMessage& message) override;
    void Paint(GCanvas* canvas) override;
    void MouseDown(TShiftState shift, const GPoint& point) override;
    void MouseUp(TShiftState shift, const GPoint& point) override;
    void DoubleClick() override {}
    void MouseMove(TShiftState shift, const GPoint& point) override;
    void MouseLeave() override;
    void MouseHover() override;
    void EnabledChanged() override;
    virtual bool IsInArrowZone(const GPoint& point);
    virtual void PaintArrow(TCanvas* canvas);

    // Both take ownership; none allowed.
    void SetOnClick(Callback* callback) { m_onClick.reset(callback); }
    void SetOnArrow(Callback* callback) { m_onArrow.reset(callback); }
    // The phases stay the skin's.
    void SetPhases(GButtonPhases* phases);
    GButtonPhases* GetPhases() const { return m_phases; }
    void SetGlyph(TGraphic* glyph);
    void SetToggle(bool toggle) { m_toggle = toggle; }
    bool IsToggle() const { return m_toggle; }
    // The click runs on the press; in a group such a button goes down only when its click puts it
    // down (SetDown), so that a refused command leaves the group as it was.
    void SetClickOnPress(bool clickOnPress) { m_clickOnPress = clickOnPress; }
    // A dialog's default and cancel buttons: Enter, or Escape, pressed anywhere in the form the
    // button lies on clicks it, unless the control with the focus takes the key itself.
    void SetDefault(bool value) { m_default = value; }
    bool IsDefault() const { return m_default; }
    void SetCancel(bool value) { m_cancel = value; }
    bool IsCancel() const { return m_cancel; }
    // Joins the group once, leaving the one it was in; none leaves.
    void SetGroup(GcButtonGroup* group);
    GcButtonGroup* GetGroup() const { return m_group; }
    bool IsDown() const { return m_state == Down; }
    void SetDown(bool down);
    void Select();
    uint8_t GetState() const { return m_state; }
    bool IsTextMode() const { return m_textMode; }
    const GString& GetButtonCaption() const { return m_caption; }

    // Resolves the `phases` template attribute for every button.
    static void SetSkinService(SkinSrv* service) { s_skinService = service; }

  private:
    friend class GcButtonGroup;
    // Takes the state, repainting on a change.
    void SetState(uint8_t state);
    void DetachFromGroup();
    void RunClick();
    void PaintText(GCanvas* canvas);
    bool Contains(const GPoint& point) const;

    bool m_textMode = true;
    uint8_t m_state = Normal;
    GString m_caption;
    GButtonPhases* m_phases = nullptr;
    GcButtonGroup* m_group = nullptr;
    bool m_toggle = false;
    bool m_clickOnPress = false;
    bool m_arrowHandled = false;
    bool m_default = false;
    bool m_cancel = false;
    std::unique_ptr<Callback> m_onClick;
    std::unique_ptr<Callback> m_onArrow;
    TGraphic* m_glyph = nullptr;

    static SkinSrv* s_skinService;
};
