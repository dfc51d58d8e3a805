/*
 * Passes each download task to the engine with its arguments unchanged, keeping the caller's
 * choice between ordinary and urgent posting.
 */
#include "ui/screens/EngineImagePoster.h"

#include "data/engine/Engine.h"

void EngineImagePoster::post(int32_t type, double id1, double id2, const String& text1, const String& text2) {
    m_engine.post(type, id1, id2, text1, text2);
}

void EngineImagePoster::postUrgent(int32_t type, double id1, double id2, const String& text1,
                                   const String& text2) {
    m_engine.postUrgent(type, id1, id2, text1, text2);
}
