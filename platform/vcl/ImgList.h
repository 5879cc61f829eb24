// Types the image lists share.
#pragma once

// How Draw blends an image: dsFocus a quarter, dsSelected half with the blend colour;
// dsTransparent leaves the transparent pixels, dsNormal fills them with the background colour.
enum TDrawingStyle
{
    dsFocus,
    dsSelected,
    dsNormal,
    dsTransparent,
};

enum TImageType
{
    itImage,
    itMask,
};
