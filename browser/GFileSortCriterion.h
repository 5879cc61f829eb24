// What a file list sorts by; the numbers are those of the settings files.
#pragma once

enum GFileSortCriterion
{
    scrNone = 0,
    scrName = 1,
    scrFileSize = 2,
    scrType = 3,
    scrDate = 4,
    scrMedia = 5,
    scrImgWidth = 6,
    scrImgHeigth = 7,
    scrImgSize = 8,
    scrImgBPP = 9,
    scrDesc = 10,
};
