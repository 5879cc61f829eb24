// The loader service's own options from the user settings: whether pictures are opened, saved and
// previewed with their JPX information, whether the description in it is drawn, and whether EXIF
// data is read. All off until read; the start-up reads them when it makes the service.
#pragma once

class GIniFile;

class LoaderSettings
{
  public:
    // Each from its key of the user settings, on when the key is missing.
    void Read(const GIniFile& ini);

    bool applyJPX = false;             // "JPX" in section "Dialogs"
    bool jpxImportDescription = false; // "JPXImportDescription" in section "Dialogs", handed to the bridge
    bool readExif = false;             // "ReadExif" in section "Misc"
};
