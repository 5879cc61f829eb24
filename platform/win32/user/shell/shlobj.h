// The shell's name space as the program's code calls it: item id lists, folders, file
// information and the task allocator.
#pragma once
#include "shell/desktopfolder.h"
#include "shell/fileinfo.h"
#include "shell/itemidlist.h"
#include "shell/shellfolder.h"
#include "shell/shellitem.h"
#include "shell/strret.h"
#include "shell/taskallocator.h"
