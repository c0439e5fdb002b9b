// Times every parser of untrusted input on its largest realistic input and on
// ones 10 and 100 times larger, and prints the ratio of the 100x time to the 1x
// time: near 100 for a cost linear in the input, near 1 for a parser bounded in
// size. Inputs past the processor's caches cost more per byte, so the 100x/10x
// ratio (near 10 when linear) tells caches from a growing cost. A measurement,
// not a test: it prints what it saw and fails only when a parse gave a wrong
// result.
// Usage: bench_parsers [seconds per measurement, default 0.3]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/parsers/ParserCases.h"
#include "content/IXmlReader.h"

namespace {

// Median of five measurements of the time one parse takes, each repeating the
// parse until the budget is spent; -1 when a parse gave a wrong result.
double SecondsPerParse(const std::function<bool()>& parse, double budget) {
  std::vector<double> samples;
  for (int sample = 0; sample < 5; ++sample) {
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    do {
      if (!parse()) return -1;
      ++runs;
    } while (static_cast<double>(timer.nsecsElapsed()) < budget * 1e9 / 5);
    samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9 / static_cast<double>(runs));
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  const double budget = argc > 1 ? std::max(0.05, std::atof(argv[1])) : 0.3;
  std::printf("%-28s %-56s %11s %11s %11s %9s %9s\n", "parser", "largest realistic input (1x)", "1x (us)", "10x (us)",
              "100x (us)", "100x/1x", "100x/10x");
  int wrong = 0;
  for (const TParserCase& parserCase : ParserCases()) {
    const double once = SecondsPerParse(parserCase.Prepare(1), budget);
    const double ten = SecondsPerParse(parserCase.Prepare(10), budget);
    const double hundred = SecondsPerParse(parserCase.Prepare(100), budget);
    if (once < 0 || ten < 0 || hundred < 0) {
      std::printf("%-28s a parse gave a wrong result\n", qPrintable(parserCase.Parser));
      ++wrong;
      continue;
    }
    std::printf("%-28s %-56s %11.1f %11.1f %11.1f %9.1f %9.1f\n", qPrintable(parserCase.Parser),
                qPrintable(parserCase.Realistic), once * 1e6, ten * 1e6, hundred * 1e6, hundred / once, hundred / ten);
  }
  return wrong == 0 ? 0 : 1;
}
