// Started by the platform contract as a program that is running: given a file
// name, it makes that file once it runs and then waits to be ended (a minute
// at most, so a test that dies leaves nothing behind for long). It carries a
// version block of its own: the Windows edition's in ContractChild.rc, the
// Linux edition's in the ELF section the posix reader looks for.
//   platform_contract_child [ready-file]
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "ContractChildVersion.h"

#ifndef _WIN32
namespace {

constexpr std::uint32_t Half(std::uint32_t AHigh, std::uint32_t ALow) { return (AHigh << 16) | ALow; }

// The fixed part of a version resource, field for field: signature, structure
// version, file version, product version, flags mask, flags, system, type,
// subtype and date.
[[gnu::used, gnu::section(".tw_version")]] const std::uint32_t kVersionBlock[13] = {
    0xFEEF04BD,
    0x00010000,
    Half(TW_CHILD_VERSION_MAJOR, TW_CHILD_VERSION_MINOR),
    Half(TW_CHILD_VERSION_RELEASE, TW_CHILD_VERSION_BUILD),
    Half(TW_CHILD_VERSION_MAJOR, TW_CHILD_VERSION_MINOR),
    Half(TW_CHILD_VERSION_RELEASE, TW_CHILD_VERSION_BUILD),
    0x3F,
    0,
    0,
    1,
    0,
    0,
    0,
};

}  // namespace
#endif

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  std::ofstream(argv[1]) << "running\n";
  std::this_thread::sleep_for(std::chrono::minutes(1));
  return 0;
}
