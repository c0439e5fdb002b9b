// Thread priorities beyond what std::thread offers. Implemented once per edition.
#pragma once

// Lowers the calling thread's priority one step below its creator's (Linux:
// one nice step; Windows: below normal). Best effort: a refusal is ignored.
void LowerCurrentThreadPriority();
