// A layer operation that works with an effect: inside a running effect session on the layer it
// changes the session's paint mask (and, for the paint effect, its pixels); outside it changes
// the layer's own pixels. The backup follows.
#pragma once
#include "BackupLayerPicOp.h"

class EffectSessionBackupLayerPicOp : public BackupLayerPicOp
{
  public:
    EffectSessionBackupLayerPicOp(BV::Picture* picture, int layerIndex, unsigned char effectId,
                                  bool inSession)
        : BackupLayerPicOp(picture, layerIndex), m_effectId(effectId), m_inSession(inSession)
    {
    }

    bool ChangesPixels() const override { return !m_inSession; }
    // Effect 36 (FxPaint) paints with a colour into its own pixels.
    bool ChangesFxPixels() const override { return m_inSession && m_effectId == 36; }
    bool ChangesPaintMask() const override { return m_inSession; }

  protected:
    unsigned char m_effectId;
    bool m_inSession;
};
