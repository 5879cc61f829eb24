// Names the common-control wrappers share (progress bar, track bar, up-down).
#pragma once

enum TProgressBarOrientation
{
    pbHorizontal,
    pbVertical
};

enum TTrackBarOrientation
{
    trHorizontal,
    trVertical
};

// Where a track bar draws its ticks.
enum TTickMark
{
    tmBottomRight,
    tmTopLeft,
    tmBoth
};

// No ticks, ticks every Frequency positions, or only those the program sets.
enum TTickStyle
{
    tsNone,
    tsAuto,
    tsManual
};

enum TUDOrientation
{
    udHorizontal,
    udVertical
};

enum TUDAlignButton
{
    udLeft,
    udRight
};

// Which arrow of an up-down was used.
enum TUDBtnType
{
    btNext,
    btPrev
};
