// Where the faces of CFont come from: the one part of the text system that
// differs between builds, one source file per kind, chosen in CMake
// (DROVANE_FONT_SOURCE):
//   font_fontconfig.cpp  fontconfig's match of the face name among the
//                        installed fonts (the desktop);
//   font_embedded.cpp    one face compiled into the program, whatever the
//                        name (the browser, which has no font files).
// Internal to platform/gdi.
#pragma once

#include <cstddef>
#include <string>

// A font file by path and face index, or a face held in memory.
struct FontSource {
  std::string path;  // the file, or a name for the embedded face in messages
  int index = 0;
  const unsigned char* data = nullptr;  // non-null: the face's bytes, kept for the process
  std::size_t size = 0;
};

// Prepares the source once per process; false when it cannot work at all.
bool FontSourceInit();

// The face for a family name (UTF-8; empty: any) that best serves Simplified
// Chinese text at a weight; false when there is none.
bool FontSourceMatch(const std::string& familyUtf8, bool bold, FontSource* out);
