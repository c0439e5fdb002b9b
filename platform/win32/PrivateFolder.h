// The security of the folder CreatePrivateTempFolder makes, in the security
// descriptor language: full access for Administrators and SYSTEM, read and
// execute for the account this process runs as, nothing inherited from the
// temporary folder, everything inherited by the files made inside.
#pragma once

#include <string>

std::wstring PrivateFolderSddl();
