// Fills in the hooks that the toolkit, the picture model and the editing core leave to the program
// around them: the program's folders, title and settings for the toolkit; the core's answers to
// the picture, and the main window's, the settings', the console's, the progress window's, the
// message boxes' and the tool service's answers to both; and the save wizard's preview box.
#pragma once

// Called once at start-up, before any window or picture is made.
void InstallHosts();
// The toolkit's part alone: the skins folder, the product title and the user settings file.
void InstallGuiHost();
// Empties the hooks of the picture model and the core again: they answer as without a program
// around them. The toolkit keeps its answers, which name the program's folders and title only.
void RemoveHosts();
