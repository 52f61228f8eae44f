// For the tests, fuzz targets and benchmarks alone (no part of the program includes
// this): the warnings kept instead of written.
#pragma once

#include <string>

// While held, lines are kept instead of written, and take_held_warnings hands them over
// (each with its line break).
void hold_warnings(bool hold);
std::string take_held_warnings();
