// catpad's command line: the options answered without the editor (--help, --version,
// --check FILE...) and the usage errors. A single file name is the editor's own
// (catpad_main takes it as the first input of the file prompt).
#pragma once

// When the command line is answered here, writes the answer and gives true with the
// exit status; false when the editor is to run.
bool catpad_command_line(int argc, char** argv, int& status);

// The exit status of a usage error.
constexpr int catpad_usage_error = 2;
