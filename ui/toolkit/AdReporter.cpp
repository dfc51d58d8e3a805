/*
 * Holds one reporter pointer for the whole program; a later install replaces it, and null turns
 * reporting off.
 */
#include "ui/toolkit/AdReporter.h"

namespace {

AdReporter* g_reporter = nullptr;

}  // namespace

AdReporter* AdReporter::installed() { return g_reporter; }

void AdReporter::install(AdReporter* reporter) { g_reporter = reporter; }
