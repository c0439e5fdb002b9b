// Design fonts on Qt: the height convention of TFontSpec in pixels.
#pragma once

#include <QFont>

#include "ui/Controls.h"

// A negative height is the character height in pixels; a positive one the
// cell height, which for Tahoma is about 1.21 times the character height.
QFont QtFontOf(const TFontSpec& AFont);
