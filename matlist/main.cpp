// matlist: the bill-of-materials generator. The program is its library's matlist_main.
int matlist_main(int argc, char** argv);
int main(int argc, char** argv) { return matlist_main(argc, argv); }
