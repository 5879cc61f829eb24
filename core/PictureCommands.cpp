#include "PictureCommands.h"

#include "Picture.h"

// ---- The selection

// ---- The whole picture, its layer list, merging, cutting and filling

// ---- Objects and their effects
