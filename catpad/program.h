// The editing cycle of catpad: the file prompt, the load, the header, the walk, the save
// and the quit question, over and over until the user quits.
#pragma once

// The program: runs the editing cycle until the user quits. Every call is a new run with
// a state of its own. With one argument, the file prompt takes it as its first input.
int catpad_main(int argc, char** argv);
