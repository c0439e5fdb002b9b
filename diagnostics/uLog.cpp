#include "diagnostics/uLog.h"
