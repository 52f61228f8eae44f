// Placeholder until the program is built.
int catpad_main(int argc, char** argv);
int main(int argc, char** argv) { return catpad_main(argc, argv); }
