// Placeholder until the program is built.
int matlist_main(int, char**) { return 0; }
