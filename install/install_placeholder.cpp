// Placeholder until the program is built.
int install_main(int, char**) { return 0; }
