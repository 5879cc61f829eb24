// The before/after view of the "Save for Internet" wizard: the zoomable preview panel of the effect
// framework, which lies above this folder. The program hands in the maker at start-up; without one
// the wizard shows no view, and still compresses and reports the size.
#pragma once
#include "GString.h"

#include <functional>
#include <memory>

class PixMapARGB32;
class TWinControl;

class JpegWizardPreview
{
  public:
    virtual ~JpegWizardPreview() = default;
    // Shows the source as it is and the target, the source as the JPEG makes it; both maps stay
    // the wizard's and outlive the view.
    virtual void Start(PixMapARGB32* source, PixMapARGB32* target) = 0;
    // Runs write, which changes the target, while no pass reads it; then renders the view anew.
    virtual void ChangeTarget(const std::function<void()>& write) = 0;

    // Makes the view inside the parent at the place given, its two views captioned before and
    // after.
    using Maker = std::function<std::unique_ptr<JpegWizardPreview>(
        TWinControl* parent, int left, int top, int width, int height, const GString& before,
        const GString& after)>;
    // The program's maker; an empty one removes it.
    static void SetMaker(Maker maker);
    static const Maker& GetMaker();
};
