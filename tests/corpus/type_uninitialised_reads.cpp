// Locals passed on before they hold a value: a reference to const reads the
// local, a reference to non-const or a pointer may fill it.
#include <string>

void apply(const int& level);
void fill(int& level);
void fill_through(int* level);
void show(const std::string& text);

int passed_on() {
    int read;  // expect: 26494
    apply(read);
    int filled;  // ok
    fill(filled);
    int pointed;  // ok
    fill_through(&pointed);
    std::string text;  // ok: constructed
    show(text);
    return read + filled + pointed;
}
