// The sample application: a small window that proves the installed program
// started. It appends a line to MI_TRACE_FILE (else started.log beside itself)
// before anything else, so the trace exists even without a display; it closes
// on the wizard's message 1221 posted to its pid, and with --quit-after-ms N
// by itself.
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/WindowSocket.h"

namespace {

constexpr std::uint32_t kCloseRequest = 1221;

// A set and non-empty MI_TRACE_FILE wins; otherwise the trace goes into the directory of the
// running executable. If the link to that executable can't be read, the bare file name puts it in
// the current directory.
QString TraceFile() {
  if (const char* env = std::getenv("MI_TRACE_FILE"); env && *env) return QFile::decodeName(env);
  char self[4096];
  // readlink adds no terminating zero, so one byte of the buffer is held back for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return QStringLiteral("started.log");
  self[n] = '\0';
  return QFileInfo(QFile::decodeName(self)).absolutePath() + QStringLiteral("/started.log");
}

void Trace(const QString& event, int argc, char** argv) {
  QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + event +
                 QStringLiteral(" pid=") + QString::number(getpid());
  for (int i = 1; i < argc; ++i) line += QLatin1Char(' ') + QString::fromLocal8Bit(argv[i]);
  QFile file(TraceFile());
  if (file.open(QIODevice::Append | QIODevice::Text)) file.write(line.toUtf8() + '\n');
}

// Returns -1 when the flag is absent, which keeps it apart from 0, a request to quit at once. The
// loop stops one short of the last argument, so a trailing flag without a value is ignored.
int QuitAfterMs(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after-ms") == 0) return std::atoi(argv[i + 1]);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication removes the arguments it recognises from argv, so tracing first records the full
  // command line.
  Trace(QStringLiteral("application started"), argc, argv);
  QApplication app(argc, argv);

  QWidget window;
  window.setObjectName(QStringLiteral("fmSampleApp"));
  window.setWindowTitle(QStringLiteral("Tillwright for Quayline (sample)"));
  auto* layout = new QVBoxLayout(&window);
  auto* title = new QLabel(QStringLiteral("Tillwright for Quayline"));
  QFont big = title->font();
  big.setPointSize(16);
  big.setBold(true);
  title->setFont(big);
  layout->addWidget(title);
  layout->addWidget(new QLabel(QStringLiteral("Sample application, installed by the sandbox's sample installer.")));
  layout->addWidget(new QLabel(QStringLiteral("Process %1").arg(getpid())));
  window.resize(420, 140);
  window.show();

  TWindowMessageReceiver receiver(static_cast<std::uint64_t>(getpid()));
  // Declared after the receiver and so destroyed before it, while the watched descriptor is still
  // open.
  std::unique_ptr<QSocketNotifier> notifier;
  if (receiver.IsListening()) {
    notifier = std::make_unique<QSocketNotifier>(receiver.Descriptor(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&] {
      TWindowMessage message;
      // One activation can stand for several waiting messages, so the loop runs until Receive has
      // none left.
      while (receiver.Receive(message, 0)) {
        if (message.Msg == kCloseRequest) {
          // An argument count of 1 keeps the command line out of this second trace line.
          Trace(QStringLiteral("application close-requested"), 1, argv);
          app.quit();
        }
      }
    });
  }
  if (const int ms = QuitAfterMs(argc, argv); ms >= 0) QTimer::singleShot(ms, &app, &QApplication::quit);
  return app.exec();
}
