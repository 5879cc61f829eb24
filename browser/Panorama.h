// One automatic stitching run through the panorama library, with its progress window. While a
// run exists it is the program's current stitcher: the library's callbacks carry no context and
// reach the run through it, so only one run can exist at a time.
#pragma once
#include "GString.h"

#include <memory>
#include <vector>

class TProgressDialog;
namespace BV
{
class Picture;
}

class Panorama
{
  public:
    Panorama();
    virtual ~Panorama();
    Panorama(const Panorama&) = delete;
    Panorama& operator=(const Panorama&) = delete;

    // Stitches the picture files: a new picture the caller owns (alpha 255 everywhere), or none.
    // cancelled tells whether the progress window's Cancel was pressed.
    BV::Picture* Stitch(const std::vector<GString>& files, bool& cancelled);

    // What the callbacks do to the progress window; nothing (or 0) while the run has none.
    void SetProgress(int position, int maximum);
    void SetStatusText(const GString& text);
    void ResetProgress();
    bool IsCancelled() const;

    // The run the callbacks reach; none between runs.
    static Panorama* GetCurrent();
    // The run's progress window; none before Stitch made it.
    TProgressDialog* GetProgressDialog() const { return m_progress.get(); }

  private:
    std::unique_ptr<TProgressDialog> m_progress;
};
