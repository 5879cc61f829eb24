// How much undo history a picture keeps: whether undo and redo are on, and the optional limits
// by number of steps and by memory. The program-wide settings hand a copy to every picture.
#pragma once
#include <cstdint>

class UndoSettings
{
  public:
    // Undo and redo on, no limits.
    UndoSettings();

    bool undoOn;      // actions are kept for undo; off, they are done once and dropped
    bool redoOn;      // undone actions are kept for redo
    bool limitSteps;  // the number of stored actions is limited by maxSteps
    bool limitMemory; // the stored actions' memory is limited by maxMB
    int32_t maxSteps;
    int32_t maxMB;
};
