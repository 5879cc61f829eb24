// The question of an effect session whether to apply its effect before it ends. Until the
// skinned form exists, the question is asked with a message box: Yes applies, No does not,
// Cancel keeps the session.
#pragma once
#include "GString.h"

class TNotFixedDialog
{
  public:
    // Modal results.
    enum : int
    {
        ResultCancel = 2,
        ResultApply = 6,
        ResultDoNotApply = 7
    };

    // painted: the effect was painted on through a paint mask. offerKeepPaintLayer: the user may
    // keep the paint layer for the next effect.
    TNotFixedDialog(const GString& effectName, bool painted, bool offerKeepPaintLayer);
    TNotFixedDialog(const TNotFixedDialog&) = delete;
    TNotFixedDialog& operator=(const TNotFixedDialog&) = delete;
    virtual ~TNotFixedDialog();

    // The text: "Do you want to fix the painted effect %s?" or "Do you want to apply the
    // effect %s?" with the effect's name.
    GString GetText() const;
    // Asks and returns ResultApply, ResultDoNotApply or ResultCancel.
    int RunModal();

  private:
    GString m_effectName;
    bool m_painted;
    bool m_offerKeepPaintLayer;
};
