// The registry of the program's embedded bitmaps, icons and strings.
#include "platform/gdi/resources.h"

namespace {
// Only the pointer is kept, so the set and its arrays must outlive every lookup and every pointer
// a lookup returns.
const RESOURCE_SET* g_resources = nullptr;
}  // namespace

void AfxSetResourceSet(const RESOURCE_SET* set) { g_resources = set; }

const RESOURCE_BLOB* AfxFindResource(UINT type, UINT id) {
  if (g_resources == nullptr || g_resources->blobs == nullptr) return nullptr;
  for (int i = 0; i < g_resources->blobCount; ++i) {
    const RESOURCE_BLOB& blob = g_resources->blobs[i];
    // Type and id must both match, so a bitmap and an icon may share an id; among duplicates the
    // first wins.
    if (blob.type == type && blob.id == id) return &blob;
  }
  return nullptr;
}

const char* AfxFindString(UINT id) {
  if (g_resources == nullptr || g_resources->strings == nullptr) return nullptr;
  for (int i = 0; i < g_resources->stringCount; ++i) {
    if (g_resources->strings[i].id == id) return g_resources->strings[i].text;
  }
  return nullptr;
}
