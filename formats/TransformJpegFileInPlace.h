// Turning and mirroring JPEG files on disk without loss, keeping every marker of the file.
#pragma once
#include "GString.h"
#include "JpegTransform.h"

// Transforms the file (trimmed, all markers copied) into a new file beside it and then puts
// that file in the original's place in one step, with the original's permissions. True when
// the file was replaced. On any failure (unreadable or read-only file, folder not writable, not
// a JPEG, damaged data, disk full) the original stays as it was and no new file is left.
bool TransformJpegFileInPlace(const GString& path, JpegTransform code);

// The name of the new file while it is written: the path with its last character replaced by
// a tilde, or by an underscore when it already is a tilde ("photo.jpg" gives "photo.jp~").
GString JpegInPlaceTemporaryPath(const GString& path);
