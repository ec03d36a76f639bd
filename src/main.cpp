// tarvelo: the program's entry on the real desktop.
int main() { return 0; }
