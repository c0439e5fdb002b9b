/*
 * Builds the constants object on first demand and keeps it in a function-local static, so callers
 * borrow the pointer and must not delete it.
 */
#include "profile/uConstantsBase.h"

#include <memory>

#include "platform/Exception.h"

TConstantsClass ConstantsClass = nullptr;

namespace {
std::unique_ptr<TConstantsBase>& Instance() {
  static std::unique_ptr<TConstantsBase> instance;
  return instance;
}
}  // namespace

TConstantsBase* GetConstantsInstance() {
  auto& instance = Instance();
  if (!instance) {
    // The throw leaves the slot empty, so a call made after a class has registered still succeeds.
    if (!ConstantsClass) throw EInvalidOperation("no constants class registered");
    instance.reset(ConstantsClass());
  }
  return instance.get();
}
