// The registry of the program's bitmaps, icons and strings, embedded in the
// executable and registered once at start-up.  The program opens no file of
// its own at run time.  (The dialog templates belong to the window half:
// platform/win/dialog_template.h.)
#pragma once

#include "platform/gdi/windef.h"

// Resource types, numbered as the platform numbers them.
constexpr UINT RT_BITMAP = 2;
constexpr UINT RT_ICON = 3;
constexpr UINT RT_STRING = 6;
constexpr UINT RT_GROUP_ICON = 14;

// A binary resource: a whole .bmp file for RT_BITMAP, a whole .ico file for
// RT_GROUP_ICON.
struct RESOURCE_BLOB {
  UINT type;
  UINT id;
  const BYTE* data;
  std::size_t size;
};

struct RESOURCE_STRING {
  UINT id;
  const char* text;  // code page 936
};

struct RESOURCE_SET {
  const RESOURCE_BLOB* blobs;
  int blobCount;
  const RESOURCE_STRING* strings;
  int stringCount;
};

// Registers the program's resources (done once by the program's start-up
// code, by tests and by tools).  Lookups before that find nothing.
void AfxSetResourceSet(const RESOURCE_SET* set);
const RESOURCE_BLOB* AfxFindResource(UINT type, UINT id);
const char* AfxFindString(UINT id);
