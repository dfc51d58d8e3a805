#pragma once
// The pictures many screens share (splash, menu icon, thumbnail placeholder, arrow tiles and the
// activity strips that come in one size per class of screen width), each built on first use and
// kept while the display stays the same. The main screen sets the width class at the start of
// every render.
#include <cstdint>

#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/ImageHolderArray.h"

// The flags are the frame's screen shape: portrait, landscape or square work area. Portrait and
// square screens use their width as the class; landscape ones 128 up to 240 pixels wide, else
// 240. With no flag set the class stays as it is.
void setScreenSizeClass(int32_t surfaceWidth, bool portrait, bool landscape, bool square);
// 128 until the first render sets it.
int32_t screenSizeClass();

ImageHolder splashImage();
ImageHolder menuIconImage();
ImageHolder n70Image();
// The two halves of the arrow strip; one record serves both.
ImageHolder menuStripFrame1();
ImageHolder menuStripFrame2();
// The animation frames (square tiles) for the current width class: white and black.
const ImageHolderArray& screenWidthImageWW();
const ImageHolderArray& screenWidthImageWB();
