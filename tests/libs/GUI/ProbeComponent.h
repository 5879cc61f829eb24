// A component that writes down which of its virtual operations ran, for the toolkit's tests.
#pragma once
#include "GcComponent.h"

#include <string>
#include <vector>

namespace guitest
{

// Keeps the operations as words in the order they ran, so a test can compare a whole sequence as
// one string. Moves and layout invalidations are counted apart and do not appear in it.
class ProbeComponent : public GcComponent
{
  public:
    explicit ProbeComponent(GcComponent* owner, int kind = 0, int* destroyed = nullptr)
        : GcComponent(owner, kind), m_destroyed(destroyed)
    {
    }
    ~ProbeComponent() override
    {
        // The counter belongs to the test and must outlive the component; it still tells of the
        // destruction when the object is gone.
        if (m_destroyed)
            ++*m_destroyed;
    }

    void MouseDown(TShiftState shift, const GPoint& p) override
    {
        events.push_back("down");
        // Press and leave also run the base class's handling; the other overrides end here.
        GcComponent::MouseDown(shift, p);
    }
    void MouseUp(TShiftState, const GPoint&) override { events.push_back("up"); }
    void MouseMove(TShiftState, const GPoint&) override { ++moves; }
    void Click(TShiftState, const GPoint&) override { events.push_back("click"); }
    void MouseEnter() override { events.push_back("enter"); }
    void MouseLeave() override
    {
        events.push_back("leave");
        GcComponent::MouseLeave();
    }
    void MouseHover() override { events.push_back("hover"); }
    void InvalidateLayout() override { ++layoutInvalidations; }

    // Joins the words with single spaces, as in "enter down up"; no events give an empty string.
    std::string Events() const
    {
        std::string all;
        for (const std::string& e : events)
            all += (all.empty() ? "" : " ") + e;
        return all;
    }

    std::vector<std::string> events;
    int moves = 0;
    int layoutInvalidations = 0;

  private:
    int* m_destroyed;
};

} // namespace guitest
