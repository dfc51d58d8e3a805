#pragma once
// A display opened at a small size for the graphics tests.
#include <gtest/gtest.h>

#include "platform/graphics/Display.h"
#include "platform/graphics/DisplayState.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"

class OpenDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isOpen());
        ASSERT_EQ(screen.createDib(0, 32, 24), 0);
    }

    Display display;
    DisplaySurface screen{display};
};
