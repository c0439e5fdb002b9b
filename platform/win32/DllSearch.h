// Where the process looks for a DLL named without a path. An elevated setup
// lies in Downloads beside whatever else landed there; a DLL of a system name
// found there, or in the current folder, would run with administrator
// rights. Called first thing in the program, before anything loads a DLL by
// name (the delay-loaded system DLLs, the static libraries' own loads).
#pragma once

enum class TDllSearch { dsSystemFolderOnly, dsNoCurrentFolder };

// Narrows the search to the system folder (SetDefaultDllDirectories with
// LOAD_LIBRARY_SEARCH_SYSTEM32). A Windows 7 without that call (update
// KB2533623 missing) can at least drop the current folder; the program's own
// folder then stays searched, which the answer says.
TDllSearch RestrictDllSearchToSystemFolder();
