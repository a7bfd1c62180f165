// String literals are arrays of const char: indexing them follows the array
// rules, and they never count as a decay.
void text(const char* s);

char digit(unsigned i) {
    return "0123456789abcdef"[i];  // expect: 26482
}

char fixed() {
    char first = "abc"[0];                 // ok: a constant within bounds
    char terminator = "abc"[3];            // ok: the terminating zero is an element
    return first + terminator + "abc"[5];  // expect: 26483
}

void passed() {
    text("literal");  // ok
}
