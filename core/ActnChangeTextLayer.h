// Changes the text of a text object ("Text object changed"); undoing puts the old text back.
#pragma once
#include "PictureAction.h"
#include "TextTag.h"

class ActnChangeTextLayer : public PictureAction
{
  public:
    // Keeps copies of both tag lists.
    ActnChangeTextLayer(BV::Picture* picture, int layerIndex, const TextTag* oldTags, const TextTag* newTags);
    ~ActnChangeTextLayer() override;

    // String 50300.
    GString GetName() const override;
    // True when both tag lists were copied.
    bool Prepare() override;
    bool Toggle() override;
    // The old text backwards, the new one forwards; false without a text object at the index or
    // without memory for the text.
    bool Apply(bool reverse) override;

    // The whole picture, as the layer's area: a text object can grow anywhere.
    OperationTargetRects GetTargetRects() const override;
    // The layer's pixels changed.
    LayersChanges GetLayersChanges() const override;
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

  private:
    int m_layerIndex;
    TextTagList m_oldTags;
    TextTagList m_newTags;
};
