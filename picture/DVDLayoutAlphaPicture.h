// Picture kind 1: one picture of the DVD layout program, loaded with its alpha channel.
#pragma once
#include "DVDLayoutPicture.h"

class DVDLayoutAlphaPicture : public DVDLayoutPicture
{
  public:
    static constexpr unsigned char Kind = 1;

    // A picture of the source's size with its file name, file format and background pixels;
    // the source's objects and selection stay behind, so the caller deletes the source after.
    // Throws GExNoMemory as the picture does.
    explicit DVDLayoutAlphaPicture(const BV::Picture& source);
    ~DVDLayoutAlphaPicture() override;

    unsigned char GetKind() const override { return Kind; }
};
