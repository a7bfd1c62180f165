// try/catch, throw and rethrow; unwinds go to the innermost handler or the
// exception exit.
struct Error {
    Error(int);
    int code;
};
int risky(int);
void log(int) noexcept;

int guarded(int n) {
    try {
        n = risky(n);
        if (n < 0) {
            throw Error(n);
        }
    } catch (const Error& e) {
        log(e.code);
        throw;
    } catch (...) {
        return -1;
    }
    return n;
}
