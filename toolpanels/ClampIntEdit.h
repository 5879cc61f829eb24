// Reads a whole number from an edit the user types into, and corrects the field in place: an empty
// field, "-" and "-0" read as 0; a value outside min..max becomes the bound, shown at once; a text
// that is no number becomes the fallback (within the bounds), shown at once. Corrections set from
// code leave the field's modified flag clear.
#pragma once

class TCustomEdit;

int ClampIntEdit(TCustomEdit& edit, int minimum, int maximum, int fallback);
// The same rules on a text alone; corrected tells whether the field must show the result.
int ClampIntText(const char* text, int minimum, int maximum, int fallback, bool& corrected);
