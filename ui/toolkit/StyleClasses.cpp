/*
 * Keeps one shared map, built on the first call to styleClassMap.
 */
#include "ui/toolkit/StyleClasses.h"

StringPairMap& styleClassMap() {
    static StringPairMap map(4);
    return map;
}

void registerStyleClass(const String& name, const String& declarations) {
    styleClassMap().put(name, declarations);
}
