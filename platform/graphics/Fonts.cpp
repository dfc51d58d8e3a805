/*
 * Holds one process-wide font state and answers lookups from it. findFontRecord scans the list and
 * appends on a miss, so equal requests share a pointer. Changing the face keeps the records and
 * only makes them forget their fonts, so pointers held by FontSpec stay valid. Family resolution
 * and enumeration go straight to FontEngine, with names converted to and from UTF-8.
 */
#include "platform/graphics/Fonts.h"

#include "platform/core/Utf8.h"
#include "platform/graphics/FontRecord.h"
#include "platform/os/FontEngine.h"

#include <new>

namespace {

// Made on first use and never destroyed: records are handed out as plain pointers for the run.
struct FontState {
    Vector<FontRecord*> records{4};
    String face{u"Monaco"};
    int32_t basePoints = 10;
    Surface* current = nullptr;
};

FontState& state() {
    static FontState* shared = new FontState();
    return *shared;
}

}  // namespace

FontRecord* findFontRecord(int32_t sizeClass, bool bold, bool italic, bool underline) {
    Vector<FontRecord*>& records = state().records;
    for (int32_t i = 0; i < records.count(); ++i) {
        FontRecord* record = records.get(i);
        if (record && record->matches(sizeClass, bold, italic, underline)) return record;
    }
    FontRecord* made = new (std::nothrow) FontRecord(sizeClass, bold, italic, underline);
    if (!made) return nullptr;
    try {
        // Growing the list can throw. The new record is not yet shared then, so it is deleted here
        // and the caller gets null, as for a failed allocation.
        records.add(made);
    } catch (const std::bad_alloc&) {
        delete made;
        return nullptr;
    }
    return made;
}

void setCurrentSurface(Surface* surface) { state().current = surface; }
Surface* currentSurface() { return state().current; }

void setFontFace(const String& face, int32_t basePoints) {
    FontState& s = state();
    // Both values must match to skip the loop below, which costs every record its font.
    if (s.face.equals(face) && s.basePoints == basePoints) return;
    s.face = face;
    s.basePoints = basePoints;
    for (int32_t i = 0; i < s.records.count(); ++i) {
        if (FontRecord* record = s.records.get(i)) record->forget();
    }
}

const String& fontFaceName() { return state().face; }
int32_t fontBasePoints() { return state().basePoints; }

String resolvedFontFace(const String& face) {
    return fromUtf8(FontEngine::instance().resolveFamily(toUtf8(face)));
}

void listFontFaces(StringVector& faces) {
    for (const std::string& family : FontEngine::instance().listFamilies()) {
        faces.add(fromUtf8(family));
    }
}

void listFontSizes(IntVector& sizes, const String& face) {
    for (int size : FontEngine::instance().listSizes(toUtf8(face))) sizes.add(size);
}

int32_t fontRecordCount() { return state().records.count(); }
