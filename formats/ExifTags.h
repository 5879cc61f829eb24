// The EXIF tags of a JPEG file. A loaded picture keeps the tags of its file and hands them back
// to the saver.
#pragma once

class ExifTags
{
  public:
    // No tags.
    ExifTags();
    ExifTags(const ExifTags&) = delete;
    ExifTags& operator=(const ExifTags&) = delete;
    virtual ~ExifTags();
};
