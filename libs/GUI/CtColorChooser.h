// A skinned button that shows one colour inside its button images and opens the colour dialog
// when clicked. Every chooser paints into its own copy of the images: those the skin gives for
// all choosers, or plain grey ones of its own.
#pragma once
#include "GFunctor.h"
#include "GcButton.h"

#include <cstdint>
#include <memory>

class GButtonPhases;
class GcContainer;

class CtColorChooser : public GcButton
{
  public:
    using ChangeCallback = GFunctorBase1_void<CtColorChooser*>;

    // The block of every image that shows the colour; images smaller than it show what fits.
    static constexpr int kFieldLeft = 6;
    static constexpr int kFieldTop = 4;
    static constexpr int kFieldWidth = 19;
    static constexpr int kFieldHeight = 15;

    explicit CtColorChooser(GcContainer* parent);
    ~CtColorChooser() override;

    // 0x00RRGGBB. Writes the colour into all five images and repaints.
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_color; }
    // Takes ownership; frees the one held before. Called after every dialog, confirmed or not.
    void SetOnChange(ChangeCallback* callback) { m_onChange.reset(callback); }
    // Runs the colour dialog on the chooser's colour; OK takes the dialog's colour.
    void Choose();
    // The images every chooser made afterwards copies; the skin's, not owned.
    static void SetDefaultPhases(GButtonPhases* phases) { s_defaultPhases = phases; }
    static GButtonPhases* GetDefaultPhases() { return s_defaultPhases; }

  private:
    void Clicked(GcButton* button);
    void PaintField();

    uint32_t m_color = 0;
    std::unique_ptr<ChangeCallback> m_onChange;
    std::unique_ptr<GButtonPhases> m_phases;

    static GButtonPhases* s_defaultPhases;
};
