// Fills in the picture model's host with what the editing core answers: the effect sessions, the
// paint effect, the paint colour, the session service, the backup of deformation bases and the
// questions and error messages of the modal sessions.
#pragma once

// Sets the hooks of g_pictureHost that the core answers; the main window's own (view, untitled
// number, window handle, progress) are left as they are.
void InstallCorePictureHost();
