// The reseller's tool: puts a co-branding block into a copy of a setup file and
// prints the block a setup file carries. The same source on both editions: the
// program installs the edition's XML reader and hands in its picture decoder.
// Runs on the calling thread; reports every refusal on err and returns the
// process exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace cobrand {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;    // bad or missing arguments, refused values
inline constexpr int kExitFailed = 1;   // a file could not be read or written
inline constexpr int kExitRefused = 3;  // the setup file cannot carry a block as it is

// The block's XML document: UTF-8 with its declaration, text escaped, the logo
// in Base64 lines of 76 characters ended by CR LF. Empty Url or Logo: no element.
// The values are UTF-8 and carriable (see RunCobrand's checks).
std::string BuildCobrandingXml(const std::string& Name, const std::string& Id, const std::string& Url,
                               const std::string& Logo);

// args without the program name, in UTF-8: "stamp --in F --out F --name N
// --id I [--url U] [--logo PNG]", "show F", or "--help" (the usage on out,
// exit code 0). APictures checks that a logo is a picture the wizard shows.
int RunCobrand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IPictureDecoder& APictures);

}  // namespace cobrand
