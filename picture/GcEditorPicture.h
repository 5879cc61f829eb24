// Picture kind 3: a picture the skin editor asked us to edit.
#pragma once
#include "Picture.h"

class GcEditorPicture : public BV::Picture
{
  public:
    static constexpr unsigned char Kind = 3;

    explicit GcEditorPicture(const GPoint& size);
    ~GcEditorPicture() override;

    unsigned char GetKind() const override { return Kind; }
};
