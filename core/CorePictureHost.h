// Fills in the picture model's host with what the editing core answers: the effect sessions, the
// paint effect, the paint colour, the session service and the backup of deformation bases.
#pragma once

// Sets the hooks of g_pictureHost that the core answers; the main window's own (questions and error
// messages, view, untitled number, window handle, progress) are left as they are.
void InstallCorePictureHost();
