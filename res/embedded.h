// The program's embedded resources: registering the bitmaps, the icon and the
// string table with the drawing layer, and the version data.
#pragma once

#include <string>

#include "platform/gdi/resources.h"
#include "platform/gdi/windef.h"

void DrovaneInstallResources();
// The set that DrovaneInstallResources registers: blobs and string table.
const RESOURCE_SET& DrovaneResourceSet();

// The version resource: the numbers from res/version.h and the product's
// texts (code page 936).
struct VERSION_RES {
  WORD fileVersion[4];
  WORD productVersion[4];
  const char* fileVersionText;     // "1, 0, 0, 1"
  const char* productVersionText;  // "1, 0, 0, 1"
  const char* internalName;
  const char* productName;
  const char* fileDescription;
  const char* companyName;
  const char* legalCopyright;
  const char* originalFilename;
};
const VERSION_RES& DrovaneVersionResource();

// The product's name and version from the version resource, as
// `--version` prints them: "Drovane 1.0.0.1".
std::string DrovaneVersionLine();
