// The reseller's tool: puts a co-branding block into a copy of a setup file and
// prints the block a setup file carries. Runs on the calling thread; reports
// every refusal on err and returns the process exit code.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace cobrand {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;   // bad or missing arguments, refused values
inline constexpr int kExitFailed = 1;  // a file could not be read or written
inline constexpr int kExitRefused = 3;  // the setup file cannot carry a block as it is

// The block's XML document: UTF-8 with its declaration, text escaped, the logo
// in Base64 lines of 76 characters ended by CR LF. Empty Url or Logo: no element.
QByteArray BuildCobrandingXml(const QString& Name, const QString& Id, const QString& Url, const QByteArray& Logo);

// args without the program name: "stamp --in F --out F --name N --id I [--url U]
// [--logo PNG]", "show F", or "--help" (the usage on out, exit code 0).
int RunCobrand(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace cobrand
