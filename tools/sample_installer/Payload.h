// The sample application's bytes, built into the installer.
#pragma once

#include <cstddef>

const unsigned char* SampleAppBytes();
std::size_t SampleAppSize();
