// Times the package signature check on a 100 MB file, both minisign forms,
// against `minisign -V` of the same file in the same run (the reference), and
// the whole check as the wizard runs it (signature fetched from loopback).
// Usage: bench_verify [megabytes] [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "fixtures/TestServer.h"
#include "platform/FileStream.h"
#include "transfer/curl/TCurlTransport.h"
#include "transfer/uPackageSignature.h"

namespace {

// Succeeds only when the tool ends by itself within ten minutes with exit code 0; otherwise its
// merged output goes to stderr.
bool Minisign(const QStringList& args) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(QStringLiteral("minisign"), args);
  // With its input closed, a tool that asks a question reads end of file instead of waiting.
  tool.closeWriteChannel();
  bool ok = tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  if (!ok) std::fprintf(stderr, "minisign %s failed: %s\n", qPrintable(args.join(' ')), tool.readAll().constData());
  return ok;
}

bool WritePackage(const QString& path, qint64 bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The fixed seed gives the same bytes in each run. A block is 131072 words of 8 bytes, 1 MiB, so
  // 100 MB takes 100 writes.
  std::mt19937_64 random(1221);
  std::vector<quint64> block(1 << 17);
  for (qint64 left = bytes; left > 0;) {
    for (auto& word : block) word = random();
    qint64 now = std::min<qint64>(left, static_cast<qint64>(block.size() * sizeof(quint64)));
    if (file.write(reinterpret_cast<const char*>(block.data()), now) != now) return false;
    left -= now;
  }
  return true;
}

// Median of rounds runs, in milliseconds; -1 when a run failed.
double MedianMs(int rounds, const std::function<bool()>& run) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!run()) return -1;
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  // Needs at least one round. Five rounds pick index 2, the third smallest; four also pick index
  // 2, the upper of the middle two.
  return times[times.size() / 2];
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  InstallCurlTransport();
  // atoi gives 0 for text that is no number, so such an argument becomes 1, not the default.
  const qint64 megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tw_bench_verify_XXXXXX"));
  const QString package = dir.filePath(QStringLiteral("Setup.exe"));
  const QString pub = dir.filePath(QStringLiteral("bench.pub")), key = dir.filePath(QStringLiteral("bench.key"));
  if (!dir.isValid() || !WritePackage(package, megabytes * 1024 * 1024)) return 1;
  // -W makes a key without a password, so the signing calls below run unattended.
  if (!Minisign({"-G", "-W", "-p", pub, "-s", key})) return 1;

  // The public key file starts with a comment line; the key is on the second. value(1) gives an
  // empty array when that line is missing, instead of reading out of range.
  auto keys = ParsePublisherKeys(ReadAll(pub).split('\n').value(1).toStdString());
  if (keys.size() != 1) return 1;

  fixtures::TestServer server;
  std::printf("package %lld MB, median of %d rounds, page cache warm\n", static_cast<long long>(megabytes), rounds);
  std::printf("%-10s %12s %16s %8s %20s\n", "form", "ours (ms)", "minisign -V (ms)", "ratio", "fetch+verify (ms)");

  for (bool legacy : {false, true}) {
    const QString signature =
        dir.filePath(legacy ? QStringLiteral("legacy.minisig") : QStringLiteral("prehashed.minisig"));
    QStringList sign{"-S", "-s", key, "-m", package, "-x", signature};
    if (legacy) sign << "-l";
    if (!Minisign(sign)) return 1;
    const QByteArray signatureText = ReadAll(signature);
    // Served under the package's address plus .minisig and set before the timed fetch, which is
    // given only the package's address.
    server.Set("/Setup.exe.minisig", [&] {
      fixtures::Route route;
      route.Body = signatureText.toStdString();
      return route;
    }());

    // Opening the file is part of each timed run. The tool's runs below also include starting a
    // process.
    double ours = MedianMs(rounds, [&] {
      std::unique_ptr<TFileStream> stream = TFileStream::OpenRead(QFile::encodeName(package).toStdString());
      return VerifyPackageSignature(*stream, signatureText.toStdString(), keys).Verified();
    });
    double reference = MedianMs(rounds, [&] {
      return Minisign({"-V", "-q", "-p", pub, "-x", signature, "-m", package});
    });
    double whole = MedianMs(rounds, [&] {
      return VerifyDownloadedPackage(QFile::encodeName(package).toStdString(), server.Url("/Setup.exe"), keys)
          .Verified();
    });
    if (ours < 0 || reference < 0 || whole < 0) {
      std::fprintf(stderr, "a verification failed\n");
      return 1;
    }
    // A ratio above 1 means ours is slower: 150 ms against 100 ms prints 1.50.
    std::printf("%-10s %12.1f %16.1f %8.2f %20.1f\n", legacy ? "legacy" : "prehashed", ours, reference,
                ours / reference, whole);
  }
  return 0;
}
