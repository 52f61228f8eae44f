// Placeholder until the console is built.
#include "console.h"
#include <cstdlib>
void con_check_break() {}
void platform_exit(int code) { std::exit(code); }
