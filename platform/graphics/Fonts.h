#pragma once
// The process-wide font state: the list of shared FontRecords, the face name and base size in
// force (the frame passes them in from the font settings through setFontFace), the surface that
// layout measures on, and the enumeration of installed faces and sizes for the settings pages.
// UI thread only; nothing here is guarded.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/Vector.h"

class FontRecord;
class Surface;

// The first record with these four values, else a new unrealised one appended to the list;
// null only when memory runs out (no entry is added then).
FontRecord* findFontRecord(int32_t sizeClass, bool bold, bool italic, bool underline);

// The surface used by the measuring operations of FontSpec (set for each frame).
void setCurrentSurface(Surface* surface);
Surface* currentSurface();

// Stores the face and base size (the settings' values, kept unchanged) and drops every record's
// platform font so that each is made again on its next use; nothing when both are in force.
void setFontFace(const String& face, int32_t basePoints);
const String& fontFaceName();
int32_t fontBasePoints();

// The installed family that drawing uses for the face name (the phone's faces map to the
// fallback family); empty when no font at all is installed.
String resolvedFontFace(const String& face);
// Installed families, each once, in fontconfig's order.
void listFontFaces(StringVector& faces);
// A bitmap face's pixel heights, or 6, 8, ..., 36 for a scalable one; nothing for an unknown face.
void listFontSizes(IntVector& sizes, const String& face);

// Records in the list, for tests of sharing.
int32_t fontRecordCount();
