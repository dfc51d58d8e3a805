#pragma once
// Writes the headless window's last presented screen as an RGB PNG, for looking at a frame a test
// produced.
#include "platform/os/HeadlessWindow.h"

#include <string>

bool writeFramePng(const HeadlessWindow& window, const std::string& path);
