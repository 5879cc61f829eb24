// Where the EXIF block of a JPEG file lies: its APP1 segment may follow other segments (a
// comment, an ICC profile, JFIF, XMP), so the segments before the image data are walked one by one.
#pragma once

class GStream;

// The file offset of the FF E1 marker of the first APP1 segment that holds "Exif" and two zero
// bytes, looked for among the segments from the start of image (the first FF D8 within the first
// 32 bytes) up to the first scan or the end of image. Each segment is skipped by its own length;
// a damaged or truncated header ends the search. -1 when there is none. The stream position is
// left anywhere.
int FindExifMarker(GStream& stream);
