// Range-based for: its machinery is marked compiler-generated; the loop
// variable's declaration is the user's.
int sum(const int (&values)[3]) {
    int arr[3] = {1, 2, 3};
    int total = 0;
    for (int v : arr) {
        total += v;
    }
    for (const int& v : values) {
        total += v;
    }
    return total;
}
