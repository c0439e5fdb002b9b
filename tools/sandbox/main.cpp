// The sandbox server: plays every outside party of the wizard on 127.0.0.1
// (see TSandbox). Prints one line "sandbox: http://... https://..." on stdout
// once it answers, and stops cleanly on SIGTERM or SIGINT.
#include <signal.h>

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <ctime>

#include "ProductSettings.h"
#include "TSandbox.h"

namespace {

// An unopenable file returns false and leaves bytes untouched; an empty file counts as read and
// gives empty bytes.
bool ReadWhole(const QString& path, std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll().toStdString();
  return true;
}

// Returns the exit code 1, so main can report a problem and end in a single return statement.
int Fail(const QString& message) {
  std::fprintf(stderr, "sandbox: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Every thread the servers start inherits this mask; only sigtimedwait below sees the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // sigtimedwait needs both signals blocked: unblocked, their default action would end the process
  // before Stop runs. This has to come before TSandbox is built, because threads copy the mask of
  // the thread that creates them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-answer must not end the sandbox

  // Painting the ad banners needs fonts, so a GUI application, never a window.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("sandbox"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Loopback stand-in for every server the setup wizard talks to."));
  parser.addHelpOption();
  // A string literal set at build time; it only supplies the defaults of --cert and --key.
  const QString tls = QStringLiteral(TW_SANDBOX_TLS_DIR);
  QCommandLineOption port("port", "HTTP port (0: any free one).", "n", QString::number(ProductSettings::SandboxPort));
  QCommandLineOption tlsPort("tls-port", "HTTPS port (0: any free one).", "n",
                             QString::number(ProductSettings::SandboxTlsPort));
  QCommandLineOption noTls("no-tls", "Serve no HTTPS.");
  QCommandLineOption cert("cert", "Server certificate (PEM).", "file", tls + "/server.pem");
  QCommandLineOption key("key", "Server key (PEM).", "file", tls + "/server-key.pem");
  QCommandLineOption package("package", "The install package to serve.", "file");
  QCommandLineOption signature("signature", "The package's .minisig file.", "file");
  // The lambda joins the names from TPackageFault::Modes() for the help text, with a separator
  // before every name but the first: "a" and "b" become "a|b".
  QCommandLineOption fault("fault", "Package fault: " + QString::fromStdString([] {
                                      std::string m;
                                      for (const auto& x : TPackageFault::Modes()) m += (m.empty() ? "" : "|") + x;
                                      return m;
                                    }()),
                           "mode", "none");
  QCommandLineOption after("fault-after", "Bytes sent before reset/truncate/stall (default: half).", "n", "0");
  QCommandLineOption dripSeconds("drip-seconds", "drip: spread the package over about this many seconds.", "s", "0");
  QCommandLineOption dripChunk("drip-chunk", "drip: bytes per piece.", "n", "16384");
  QCommandLineOption dripMs("drip-ms", "drip: milliseconds between pieces.", "ms", "50");
  QCommandLineOption log("log", "Print each request on stderr.");
  parser.addOptions(
      {port, tlsPort, noTls, cert, key, package, signature, fault, after, dripSeconds, dripChunk, dripMs, log});
  // Ends the process itself after --help or an unknown option, so nothing below runs then.
  parser.process(app);

  TSandboxSettings settings;
  settings.HttpPort = parser.value(port).toInt();
  settings.TlsPort = parser.value(tlsPort).toInt();
  // With --no-tls both paths keep their TSandboxSettings defaults, while TlsPort is still filled
  // in above.
  if (!parser.isSet(noTls)) {
    settings.CertFile = QFile::encodeName(parser.value(cert)).toStdString();
    settings.KeyFile = QFile::encodeName(parser.value(key)).toStdString();
  }
  // Both files are read before the sandbox is built, so a wrong path ends with exit code 1 and no
  // address line.
  if (parser.isSet(package) && !ReadWhole(parser.value(package), settings.Package))
    return Fail("cannot read the package " + parser.value(package));
  if (parser.isSet(signature) && !ReadWhole(parser.value(signature), settings.Signature))
    return Fail("cannot read the signature " + parser.value(signature));
  settings.Fault.Mode = parser.value(fault).toStdString();
  // The default "none" passes through this check too, so IsKnownMode has to accept it.
  if (!TPackageFault::IsKnownMode(settings.Fault.Mode)) return Fail("unknown fault mode " + parser.value(fault));
  settings.Fault.After = parser.value(after).toULongLong();
  settings.Fault.DripSeconds = parser.value(dripSeconds).toInt();
  settings.Fault.DripChunk = parser.value(dripChunk).toULongLong();
  settings.Fault.DripDelay = std::chrono::milliseconds(parser.value(dripMs).toInt());

  TSandbox sandbox(settings);
  std::string error;
  if (!sandbox.IsRunning(error)) return Fail(QString::fromStdString(error));
  // The ports come from the sandbox rather than from settings, since a requested port 0 says
  // nothing about the one really in use.
  std::printf("sandbox: http://127.0.0.1:%d", sandbox.HttpPort());
  if (sandbox.TlsPort() > 0) std::printf(" https://127.0.0.1:%d", sandbox.TlsPort());
  std::printf("\n");
  // Stdout into a pipe is fully buffered, so without the flush a waiting parent process would not
  // see the address while the loop below runs.
  std::fflush(stdout);

  const bool logging = parser.isSet(log);
  // 100,000,000 ns is 100 ms: the longest wait before the loop looks for new request lines again.
  const timespec tick{0, 100 * 1000 * 1000};
  for (;;) {
    // A timeout returns -1, which matches neither signal below, so the loop goes round again.
    const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
    // Printed before the signal test, so lines still waiting when the stop signal arrives are not
    // lost.
    if (logging) {
      for (const auto& line : sandbox.NewRequestLines()) std::fprintf(stderr, "sandbox: %s\n", line.c_str());
    }
    if (sig == SIGTERM || sig == SIGINT) break;
  }
  sandbox.Stop();
  return 0;
}
