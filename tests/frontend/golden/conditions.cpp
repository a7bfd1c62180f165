// Conditions into temporaries; && || and ?: with calls become branches,
// without calls they stay operators; return through "#return#".
bool ready();
int value(int);

int decide(int a, int b) {
    if (a > b && b > 0) {
        return 1;
    }
    if (a > 0 && ready()) {
        return 2;
    }
    while (ready() || a < 0) {
        a = a + 1;
    }
    int c = a ? value(a) : value(b);
    return c;
}
