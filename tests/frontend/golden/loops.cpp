// Loops, break and continue, goto and labels.
int next(int);

int loops(int n) {
    int total = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 3) {
            continue;
        }
        if (i == 7) {
            break;
        }
        total += i;
    }
    do {
        total = next(total);
    } while (total < 100);
// The label comes after the do-while loop, so the goto makes a backward edge that repeats until
// total is at most 50.
retry:
    total = total - 1;
    if (total > 50) {
        goto retry;
    }
    return total;
}
