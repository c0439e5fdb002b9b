/*
 * Gives any std::exception a message and a class name, asking the project's own Exception first
 * and falling back to what() and the runtime type.
 */
#include "platform/Exception.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TW_HAVE_CXXABI 1
#endif

std::string ExceptionMessage(const std::exception& E) {
  if (auto* own = dynamic_cast<const Exception*>(&E)) return own->Message();
  return E.what();
}

std::string ExceptionClassName(const std::exception& E) {
  if (auto* own = dynamic_cast<const Exception*>(&E)) return own->ClassName();
  const char* raw = typeid(E).name();
#ifdef TW_HAVE_CXXABI
  // Both editions' compilers mangle the Itanium way; the report wants the C++ name.
  int status = 0;
  // The demangler allocates its result with malloc, so std::free has to release it.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  if (status == 0 && name) return name.get();
#endif
  return raw;
}
