// Placeholder until the program is built.
int install_main(int argc, char** argv);
int main(int argc, char** argv) { return install_main(argc, argv); }
