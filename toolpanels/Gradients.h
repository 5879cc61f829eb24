// The program's set of named colour gradients, kept sorted by name, with the program-wide current
// gradient that the gradient tools use. It evaluates a gradient's colour at a position.
#pragma once
#include <cstdint>
#include <vector>

#include "Gradient.h"

class Gradients
{
  public:
    // An empty library.
    Gradients() = default;
    Gradients(const Gradients&) = delete;
    Gradients& operator=(const Gradients&) = delete;
    // Deletes every gradient with its stops.
    virtual ~Gradients();

    int GetCount() const { return static_cast<int>(m_gradients.size()); }
    // Null past the end.
    Gradient* GetGradient(int index) const;
    // The count when the gradient is not in the library.
    int IndexOf(const Gradient* gradient) const;
    // Takes the gradient over and sorts the list by name (letters A to Z compared as lower case;
    // equal names keep their order).
    void Append(Gradient* gradient);

    // A new "Default" gradient: white fully transparent at 0, opaque black at 0xffff; modified.
    static Gradient* CreateDefault();

    // The colour (as in GradientStop) at value on a scale from first to last: 0 when last < first
    // or without gradient; values outside the scale are held at its ends. Callers keep
    // last - first below 65536.
    static uint32_t GetColorAt(const Gradient* gradient, uint32_t first, uint32_t last, uint32_t value);
    // The stop that starts the segment holding the position (0 .. 0xffff).
    static const GradientStop* FindSegment(const Gradient* gradient, uint32_t position);
    // The colour at a position inside the segment that the stop starts.
    static uint32_t Evaluate(const GradientStop* stop, uint32_t position);

    // The program-wide current gradient; null when there is none. Not owned.
    static Gradient* GetCurrentGradient();
    static void SetCurrentGradient(Gradient* gradient);

  private:
    std::vector<Gradient*> m_gradients;
};
