// Decoded pictures for image controls. The edition's UI backend decodes (Qt's
// QImage, the Windows Imaging Component) and is installed at start-up; the core
// only holds, hands on and measures pictures.
#pragma once

#include <memory>
#include <string>

class TPicture {
 public:
  virtual ~TPicture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};
using TPictureRef = std::shared_ptr<const TPicture>;

class IPictureDecoder {
 public:
  virtual ~IPictureDecoder() = default;
  // The picture a PNG file's bytes hold; raises EInvalidGraphic when they hold none.
  virtual TPictureRef DecodePng(const std::string& ABytes) = 0;
};

// The installed decoder (not owned); raises EInvalidOperation when none is installed.
IPictureDecoder& PictureDecoder();
IPictureDecoder* SetPictureDecoder(IPictureDecoder* ADecoder);
