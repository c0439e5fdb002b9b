// Shared drawing helpers of the artwork generator: the bundled fonts and blank
// transparent canvases. GUI thread, after the QGuiApplication exists.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace art {

// Registers the DejaVu faces from the system font folder so that every machine
// draws the same letters; false when they are missing.
bool LoadFonts();
QFont SansFont(int pixelSize, bool bold);

// 8 bits per channel with alpha, fully transparent.
QImage TransparentCanvas(int width, int height);

// A painter with antialiasing on for shapes and text.
void PrepareSmooth(QPainter& p);

}  // namespace art
