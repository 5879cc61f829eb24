// The shell as the program's code calls it: item id lists, folders, file information, the task
// allocator, shell items, the folder browser and the folder-pick file dialog.
#pragma once
#include "dialogs/filepickfolder.h"
#include "dialogs/folderbrowser.h"
#include "shell/comclasses.h"
#include "shell/desktopfolder.h"
#include "shell/fileinfo.h"
#include "shell/itemidlist.h"
#include "shell/shellfolder.h"
#include "shell/shellitem.h"
#include "shell/strret.h"
#include "shell/taskallocator.h"
