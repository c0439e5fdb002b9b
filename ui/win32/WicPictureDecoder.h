// PNG pictures through the Windows Imaging Component. Any thread: each call
// joins COM on its thread for as long as it needs it.
#pragma once

#include <stdexcept>

#include "platform/Picture.h"

// Raised for bytes that hold no PNG picture. The core's EInvalidGraphic would
// carry Qt's string type into this build, so the decoder raises this for now.
class EWicInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TWicPictureDecoder : public IPictureDecoder {
 public:
  // A TWinPicture; raises EWicInvalidGraphic when ABytes hold no PNG picture,
  // a picture of another format included.
  TPictureRef DecodePng(const std::string& ABytes) override;
};
