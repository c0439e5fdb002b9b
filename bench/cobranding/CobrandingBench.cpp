// Reads the co-branding block of a large generated setup file (copy to the
// temporary folder, search, parse, delete) and copies the same file with
// `cp`, in pairs, to the same folder. Prints each file's size, the medians and
// the median of the per-pair ratios, for a co-branded file and for one with
// nothing appended (searched to the file's start). Not a test: only a reader
// that finds the wrong block makes it fail.
//
//   cobranding_bench [--size-mib N] [--pairs N] [--dir PATH] [--cp PROGRAM]
#include <spawn.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/IXmlReader.h"
#include "content/uInstallerCobranding.h"

extern char** environ;

namespace {

struct TOptions {
  int SizeMiB = 100;
  int Pairs = 9;
  std::string Dir = "bench-cobranding";
  std::string Cp = "cp";
};

[[noreturn]] void Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--size-mib N] [--pairs N] [--dir PATH] [--cp PROGRAM]\n", program);
  std::exit(2);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    if (i + 1 >= argc) Usage(argv[0]);
    if (key == "--size-mib")
      options.SizeMiB = std::max(1, std::atoi(argv[i + 1]));
    else if (key == "--pairs")
      options.Pairs = std::max(1, std::atoi(argv[i + 1]));
    else if (key == "--dir")
      options.Dir = argv[i + 1];
    else if (key == "--cp")
      options.Cp = argv[i + 1];
    else
      Usage(argv[0]);
  }
  return options;
}

const QByteArray kBody =
    "<cobranding><company_name>Partner Ltd</company_name><cobrand_id>P-1001</cobrand_id>"
    "<company_url>https://partner.example/</company_url><files><about_logo>" +
    QByteArray(48 * 1024, '\x5a').toBase64() + "</about_logo></files></cobranding>";

QByteArray Marker() { return QByteArray::fromStdString(CobrandingMarker()); }

// An executable's stand-in: varied bytes, stray '@', the program's own copy
// of the marker near the start and, when asked, a block at the end.
bool WriteSetupFile(const QString& path, int sizeMiB, bool cobranded) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray chunk(1 << 20, '\0');
  for (int i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 131 + i / 4093) % 251);
  for (int mib = 0; mib < sizeMiB; ++mib) {
    QByteArray piece = chunk;
    if (mib == 0) piece.replace(4096, Marker().size(), Marker());
    if (file.write(piece) != piece.size()) return false;
  }
  if (cobranded && file.write(Marker() + kBody + Marker()) <= 0) return false;
  return file.flush();
}

double RunCp(const std::string& program, const QString& source, const QString& target) {
  std::string cp = program, from = QFile::encodeName(source).toStdString(),
              to = QFile::encodeName(target).toStdString();
  char* argv[] = {cp.data(), from.data(), to.data(), nullptr};
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, cp.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = clock.nsecsElapsed() / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// False when the reader found the wrong block or cp failed.
bool Compare(const TOptions& options, const char* what, const QString& source, const QString& tmp, bool cobranded) {
  std::vector<double> ours, cp, ratios;
  const QString cpTarget = tmp + QStringLiteral("/cp-copy.bin");
  for (int i = 0; i < options.Pairs; ++i) {
    double read = 0, copy = 0;
    for (int turn = 0; turn < 2; ++turn) {
      // Alternating who goes first evens out a machine that warms up or cools down.
      if ((turn == 0) == (i % 2 == 0)) {
        QElapsedTimer clock;
        clock.start();
        const TInstallerCobranding reader(source.toStdString());
        read = clock.nsecsElapsed() / 1e6;
        if (reader.IsExist() != cobranded) {
          std::printf("%s: the reader found %s\n", what, cobranded ? "no block" : "a block");
          return false;
        }
      } else {
        copy = RunCp(options.Cp, source, cpTarget);
        QFile::remove(cpTarget);
        if (copy < 0) {
          std::printf("%s: %s failed\n", what, options.Cp.c_str());
          return false;
        }
      }
    }
    ours.push_back(read);
    cp.push_back(copy);
    ratios.push_back(read / copy);
  }
  std::printf("%s, %lld bytes: reader median %.1f ms, cp median %.1f ms, median ratio %.2f\n", what,
              static_cast<long long>(QFileInfo(source).size()), Median(ours), Median(cp), Median(ratios));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  const QString dir = QDir(QString::fromStdString(options.Dir)).absolutePath();
  const QString tmp = dir + QStringLiteral("/tmp");
  if (!QDir().mkpath(tmp)) {
    std::fprintf(stderr, "cobranding_bench: cannot make the folder %s\n", qPrintable(tmp));
    return 1;
  }
  // The reader makes its copy where a user's TMPDIR would be; cp copies there too.
  qputenv("TMPDIR", QFile::encodeName(tmp));
  const QString cobranded = dir + QStringLiteral("/cobranded.bin");
  const QString plain = dir + QStringLiteral("/plain.bin");
  if (!WriteSetupFile(cobranded, options.SizeMiB, true) || !WriteSetupFile(plain, options.SizeMiB, false)) {
    std::fprintf(stderr, "cobranding_bench: cannot write the test files in %s\n", qPrintable(dir));
    return 1;
  }
  std::printf("co-branding read of a %d MiB file against cp, %d pairs, in %s (goal: ratio <= 1.2)\n", options.SizeMiB,
              options.Pairs, qPrintable(dir));
  bool ok = Compare(options, "co-branded", cobranded, tmp, true);
  ok = Compare(options, "nothing appended", plain, tmp, false) && ok;
  QFile::remove(cobranded);
  QFile::remove(plain);
  return ok ? 0 : 1;
}
