/*
 * Embeds the file named by TW_SAMPLE_APP_PAYLOAD in read-only data when this source is assembled,
 * and gets its size from the distance between the symbols on either side.
 */
#include "Payload.h"

// The linker places the file's bytes between the two symbols.
asm(".section .rodata.sample_app, \"a\"\n"
    ".balign 16\n"
    ".global tw_sample_app_begin\n"
    "tw_sample_app_begin:\n"
    ".incbin \"" TW_SAMPLE_APP_PAYLOAD
    "\"\n"
    ".global tw_sample_app_end\n"
    "tw_sample_app_end:\n"
    ".previous\n");

extern "C" const unsigned char tw_sample_app_begin[];
extern "C" const unsigned char tw_sample_app_end[];

const unsigned char* SampleAppBytes() { return tw_sample_app_begin; }
std::size_t SampleAppSize() { return static_cast<std::size_t>(tw_sample_app_end - tw_sample_app_begin); }
