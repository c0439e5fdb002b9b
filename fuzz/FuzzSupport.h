// What every fuzz target shares: a property check that stops the run with the
// broken property's text (libFuzzer then keeps the input), and the split of one
// input into NUL-separated fields, so that seeds stay readable text.
#pragma once

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzPropertyBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition)                                             \
  do {                                                                    \
    if (!(condition)) FuzzPropertyBroken(#condition, __FILE__, __LINE__); \
  } while (0)

inline QByteArray InputBytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// At most count fields: the last one keeps the rest of the input, NULs and all.
// Fewer when the input has fewer NULs; missing fields read as empty.
inline QList<QByteArray> SplitFields(const QByteArray& input, int count) {
  QList<QByteArray> fields;
  qsizetype from = 0;
  while (fields.size() + 1 < count) {
    const qsizetype nul = input.indexOf('\0', from);
    if (nul < 0) break;
    fields.append(input.mid(from, nul - from));
    from = nul + 1;
  }
  fields.append(input.mid(from));
  while (fields.size() < count) fields.append(QByteArray());
  return fields;
}
