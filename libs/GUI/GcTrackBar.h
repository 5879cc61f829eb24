// The skinned horizontal slider: an integer between a minimum and a maximum, set by dragging or
// clicking the thumb, the arrow keys, the wheel, or a double click back to its default. One callback
// reports every change and whether the user is still dragging.
#pragma once
#include "GFunctor.h"
#include "GcComponent.h"

#include <memory>

class TBitmap;

class GcTrackBar : public GcComponent
{
  public:
    // The track bar and the bool "still dragging".
    using ChangeCallback = GFunctorBase2_void<GcTrackBar*, bool>;

    // Loads the rail and thumb images from the skins folder; raises the bitmap's error when one is
    // missing or unreadable.
    explicit GcTrackBar(GcComponent* owner);
    ~GcTrackBar() override;

    void SetEnabled(bool enabled) override { GcComponent::SetEnabled(enabled); }
    bool Accept(void* arg) override { return GcComponent::Accept(arg); }
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    bool HandleMessage(TMessage& message) override;
    void Paint(GCanvas* canvas) override;
    void Resized() override;
    void MouseDown(TShiftState shift, const GPoint& point) override;
    void MouseUp(TShiftState shift, const GPoint& point) override;
    void DoubleClick() override;
    void MouseMove(TShiftState shift, const GPoint& point) override;

    int GetPos() const { return m_pos; }
    int GetStartPos() const { return m_startPos; }
    // Clamped to minimum..maximum; notify calls the callback (not dragging) when it changed.
    void SetPos(int value, bool notify);
    int GetDefPos() const { return m_defPos; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    // The bounds are only stored: the position and the thumb stay until the next change.
    void SetMin(int value) { m_min = value; }
    void SetMax(int value) { m_max = value; }
    // Takes ownership; none allowed.
    void SetOnChange(ChangeCallback* callback) { m_onChange.reset(callback); }
    GPoint GetThumbPos() const { return GPoint(m_thumbX, kThumbY); }

  private:
    static constexpr int kThumbY = 2;

    void UpdateThumb();
    void MoveTo(int x);
    void Notify(bool dragging);

    int m_pos = 50;
    int m_startPos = 50;
    int m_defPos = 50;
    int m_min = 0;
    int m_max = 100;
    int m_thumbX = 0;
    std::unique_ptr<TBitmap> m_rail;
    std::unique_ptr<TBitmap> m_thumb;
    std::unique_ptr<TBitmap> m_backBuffer;
    std::unique_ptr<ChangeCallback> m_onChange;
};
