#include "bench/parsers/ParserCases.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>

#include "analytics/uHitUrlEncoder.h"
#include "content/IXmlReader.h"
#include "content/uAdFragment.h"
#include "content/uInstallerCobranding.h"
#include "platform/Stream.h"
#include "platform/posix/RegistryHive.h"
#include "platform/posix/WindowSocket.h"
#include "transfer/curl/uCurlUrl.h"
#include "transfer/uPackageSignature.h"
#include "transfer/uRequestTarget.h"
#include "wizard/uAgreementText.h"
#include "wizard/uCommandLine.h"

namespace {

constexpr qint64 KiB = 1024;

// A setup file of the given size made of "@" only, served without holding it in
// memory: every byte starts a candidate marker, and no block is there, so the
// search reads the whole file.
class TAtSignFile : public TStream {
 public:
  explicit TAtSignFile(std::int64_t size) : FSize(size) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    const auto n =
        static_cast<std::size_t>(std::clamp<std::int64_t>(FSize - FPosition, 0, static_cast<std::int64_t>(count)));
    std::memset(buffer, '@', n);
    FPosition += static_cast<std::int64_t>(n);
    return n;
  }
  void Write(const void*, std::size_t) override {}
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    FPosition = offset + (origin == TSeekOrigin::soCurrent ? FPosition : origin == TSeekOrigin::soEnd ? FSize : 0);
    return FPosition;
  }
  std::int64_t Size() override { return FSize; }

 private:
  std::int64_t FSize;
  std::int64_t FPosition = 0;
};

QString Repeat(const QString& piece, qint64 totalChars) {
  return piece.repeated(std::max<qint64>(1, totalChars / piece.size()));
}

QTemporaryDir& WorkDir() {
  static QTemporaryDir dir((QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                           QStringLiteral("/tw_bench_parsers_XXXXXX"));
  return dir;
}

TParserCase CobrandingSearch() {
  return {"co-branding block search", "a 4 MiB setup file of '@' without a block", [](int scale) {
            auto file = std::make_shared<TAtSignFile>(4 * KiB * KiB * scale);
            return [file] {
              std::string body;
              return !TInstallerCobranding::FindCobrandingBlock(*file, body);
            };
          }};
}

TParserCase CobrandingXml() {
  return {"co-branding XML and logo", "a block with a 64 KiB logo", [](int scale) {
            const QByteArray logo(64 * KiB * scale, '\x89');
            QByteArray base64;
            const QByteArray plain = logo.toBase64();
            for (qsizetype at = 0; at < plain.size(); at += 76) base64 += plain.mid(at, 76) + "\r\n";
            const QByteArray body =
                "<?xml version=\"1.0\"?><cobranding><company_name>Partner</company_name>"
                "<cobrand_id>P-1</cobrand_id><files><about_logo>" +
                base64 + "</about_logo></files></cobranding>";
            return [body = body.toStdString(), size = logo.size()] {
              TInstallerCobranding cobranding{TInstallerCobranding::TEmpty{}};
              cobranding.ParseCobrandingXml(body);
              return cobranding.AboutLogo().Size() == size;
            };
          }};
}

TParserCase AdFragment() {
  return {"ad fragment", "a 16 KiB fragment whose picture address nearly recurs", [](int scale) {
            // In front of the picture's tag, near copies of its address that differ
            // only in their last letter: a naive search for the address, which the
            // parser makes, compares each of them in full.
            const qint64 size = 16 * KiB * scale;
            const QString address(size / 4, QLatin1Char('a'));
            QString nearCopy = address;
            nearCopy.back() = QLatin1Char('b');
            const QString html = "<a href='https://partner.example/'>" + Repeat(nearCopy, size) + "<img src='" +
                                 address + "'></a><img src='beacon?a&amp;b'>";
            return [html = html.toStdString()] { return ParseAdFragment(html).ViewDummyImgUrl == "beacon?a&b"; };
          }};
}

TParserCase RequestUrl() {
  return {"request URL split and target", "a 2 KiB package address with a query", [](int scale) {
            const std::string url = ("https://user:pass@dl.example:8443/download/Tillwright_Setup.exe?" +
                                     Repeat(QStringLiteral("k=v a&"), 2 * KiB * scale))
                                        .toStdString();
            return [url] { return BuildCurlUrl(MakeRequestTarget(url)).ErrorCode == 0; };
          }};
}

TParserCase AgreementText() {
  return {"agreement text rules", "a 256 KiB agreement page, all line tags", [](int scale) {
            const std::string page = Repeat(QStringLiteral("<p>word<br/> </p>"), 256 * KiB * scale).toStdString();
            return [page] { return AgreementPlainText(page).find("<p>") == std::string::npos; };
          }};
}

TParserCase HitUrl() {
  return {"hit URL encoder", "an 8 KiB exception hit, non-ASCII text", [](int scale) {
            const QString url = "http://www.google-analytics.com/collect?v=1&t=exception&exd=" +
                                Repeat(QString::fromUtf8("Fehler \u00e4 [x] \U0001F600 "), 8 * KiB * scale);
            return
                [text = url.toStdString()] { return EncodeHitUrl(text).rfind("http://www.google-analytics", 0) == 0; };
          }};
}

TParserCase RegistryRead() {
  return {"registry hive read", "a 256 KiB hive, the value in its last key", [](int scale) {
            const QString path = WorkDir().filePath(QStringLiteral("read-%1.reg").arg(scale));
            QByteArray hive = "Windows Registry Editor Version 5.00\r\n";
            int keys = 0;
            while (hive.size() < 256 * KiB * scale)
              hive += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Key" + QByteArray::number(keys++) +
                      "]\r\n\"Path\"=\"C:\\\\Program Files\\\\App\"\r\n\"Size\"=dword:00000010\r\n";
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(hive);
            file.close();
            const QString last = QStringLiteral("hkey_local_machine\\software\\vendor\\key%1").arg(keys - 1);
            return [file = path.toStdString(), key = last.toStdString()] {
              std::string value;
              return ReadRegistryString(key, "path", value, file) && value == "C:\\Program Files\\App";
            };
          }};
}

TParserCase RegistryWrite() {
  return {"registry hive write", "a value added to a 256 KiB hive", [](int scale) {
            const QString path = WorkDir().filePath(QStringLiteral("write-%1.reg").arg(scale));
            QByteArray hive = "Windows Registry Editor Version 5.00\r\n";
            for (int key = 0; hive.size() < 256 * KiB * scale; ++key)
              hive += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Key" + QByteArray::number(key) +
                      "]\r\n\"Path\"=\"C:\\\\Program Files\\\\App\"\r\n";
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(hive);
            file.close();
            return [file = path.toStdString()] {
              return WriteRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\New", "Path", "/opt/app", file);
            };
          }};
}

TParserCase Signature() {
  return {"signature file", "a .minisig with minisign's longest comment, 1,024 bytes", [](int scale) {
            // minisign's own file; a larger one can only carry padding, and the
            // reader refuses any file past 64 KiB before it parses a line.
            const QString dir = WorkDir().path();
            const QString package = dir + QStringLiteral("/package");
            const QString signature = dir + QStringLiteral("/package.minisig");
            QFile out(package);
            out.open(QIODevice::WriteOnly);
            out.write("Tillwright setup package");
            out.close();
            QProcess::execute(QStringLiteral("minisign"),
                              {"-S", "-s", QStringLiteral(TW_SANDBOX_KEY_DIR) + "/sandbox.key", "-m", package, "-x",
                               signature, "-t", QString(1024, QLatin1Char('c'))});
            QFile pub(QStringLiteral(TW_SANDBOX_KEY_DIR) + "/sandbox.pub");
            pub.open(QIODevice::ReadOnly);
            const auto keys = ParsePublisherKeys(pub.readAll().split('\n').value(1).toStdString());
            QFile sig(signature);
            sig.open(QIODevice::ReadOnly);
            QByteArray text = sig.readAll();
            const qsizetype realistic = text.size();
            // Blanks behind the last line, which a server could add.
            text.append(QByteArray(realistic * (scale - 1), ' '));
            const bool fits = text.size() <= 64 * KiB;
            return [text, keys, fits] {
              return VerifyPackageSignature("Tillwright setup package", text.toStdString(), keys).Verified() == fits;
            };
          }};
}

TParserCase WindowMessage() {
  return {"window-message datagram", "a 20-byte message (larger ones are cut at 21 bytes)", [](int scale) {
            static std::unique_ptr<TWindowMessageReceiver> window = [] {
              qputenv("XDG_RUNTIME_DIR", QFile::encodeName(WorkDir().path()));
              return std::make_unique<TWindowMessageReceiver>(7);
            }();
            const QByteArray path = QByteArray::fromStdString(WindowSocketPath(7));
            const QByteArray datagram(20 * scale, '\x01');
            return [path, datagram] {
              sockaddr_un addr{};
              addr.sun_family = AF_UNIX;
              std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
              const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
              ::sendto(fd, datagram.constData(), static_cast<std::size_t>(datagram.size()), 0,
                       reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
              ::close(fd);
              TWindowMessage message;
              return window->Receive(message, 0) == (datagram.size() == 20);
            };
          }};
}

TParserCase CommandLine() {
  return {"update command line", "a 2 KiB package address", [](int scale) {
            const std::vector<std::string> arguments{"QuaylineManagerSetup", "/update",
                                                     "https://dl.example/Tillwright_Setup.exe?" +
                                                         std::string(static_cast<std::size_t>(2 * KiB * scale), 'q'),
                                                     "2.5.1", std::string(static_cast<std::size_t>(19 * scale), '9')};
            return [arguments] { return ParseCommandLine(arguments).UpdateMode; };
          }};
}

}  // namespace

std::vector<TParserCase> ParserCases() {
  return {CobrandingSearch(), CobrandingXml(), AdFragment(), RequestUrl(),    AgreementText(), HitUrl(),
          RegistryRead(),     RegistryWrite(), Signature(),  WindowMessage(), CommandLine()};
}
