// The private messages between the installer's workers and its progress dialog.
#pragma once

#define WM_SFX_HIDE 0x8002
#define WM_SFX_SETUP_DONE 0x8003
// Posted by the unzip thread: its run is over.
#define WM_SFX_UNZIP_DONE 0x8005
#define WM_SFX_UNZIP_CANCELLED 0x8006
#define WM_SFX_UNZIP_ERROR 0x8007
// Sent by the unzip thread: lParam is the progress in per mille.
#define WM_SFX_PROGRESS 0x8009
// Sent by the unzip thread: lParam is the path (LPCSTR) of an existing file about to be replaced.
// The reply 0 cancels the run, 1 replaces this and every later file, anything else this one.
#define WM_SFX_OVERWRITE 0x800A
