// The kind of thing a changed area belongs to; the picture windows repaint by it.
#pragma once

enum OperationTarget : unsigned char
{
    // Pixels of the composite picture: several layers, the layer stack or order.
    otPicture = 0,
    // Pixels or attributes of one layer.
    otLayer = 1,
    // The selection mask, whose outline is drawn over the picture.
    otSelection = 2,
    // Only what the windows draw over the picture: object frames, handles, reference points.
    otOverlay = 3,
};
