// Casts and const: only the pointee's qualifiers matter, since a pointer's own
// const does not survive its read; string literals are arrays of const char.
void use(const void* p);
void write(char* p);

void own_const_is_not_pointee_const(char* const p, const char* const q, int* const* pp) {
    const char* added = const_cast<const char*>(p);  // ok: adds const to the pointee
    const char* same = const_cast<const char*>(q);   // ok
    char* removed = const_cast<char*>(q);            // expect: 26492
    char* c_style = (char*)q;                        // expect: 26493
    const char* c_added = (const char*)p;            // ok
    int** inner = const_cast<int**>(pp);             // expect: 26492
    use(added);
    use(same);
    use(removed);
    use(c_style);
    use(c_added);
    use(inner);
}

void literals() {
    write((char*)"name");                    // expect: 26493
    write(const_cast<char*>("x"));           // expect: 26492
    const char* kept = (const char*)"kept";  // ok
    use(kept);
}
