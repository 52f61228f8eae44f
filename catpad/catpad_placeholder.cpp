// Placeholder until the program is built.
int catpad_main(int, char**) { return 0; }
