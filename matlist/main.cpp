// Placeholder until the program is built.
int matlist_main(int argc, char** argv);
int main(int argc, char** argv) { return matlist_main(argc, argv); }
