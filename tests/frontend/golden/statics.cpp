// Static locals and the dynamic initialisation of globals ("#init#").
int compute(int);
struct Table {
    Table(int);
};

int once(int n) {
    static int cache = compute(n);
    static int zero = 0;
    return cache + zero;
}

int answer = compute(42);
Table table(7);
const int constant = 3;
