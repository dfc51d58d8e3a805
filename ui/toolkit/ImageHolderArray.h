#pragma once
// A growable array of image holders (tiles of a strip, frames of an animation); copying the array
// copies the holders, so the images are shared, not duplicated.
#include "platform/core/Vector.h"
#include "ui/toolkit/ImageHolder.h"

using ImageHolderArray = Vector<ImageHolder>;
