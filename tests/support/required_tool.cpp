// Whether tests may skip for a missing tool.
#include "required_tool.h"

#include <cstdlib>
#include <cstring>

bool skips_allowed() {
    const char* allow = std::getenv("TALVEX_ALLOW_SKIPS");
    return allow && std::strcmp(allow, "1") == 0;
}
