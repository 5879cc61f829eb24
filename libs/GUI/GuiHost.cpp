/*
 * Defines the program-wide hook table, whose hooks are empty until assigned.
 */
#include "GuiHost.h"

GuiHost g_guiHost;
