// Symbols: qualified function names, constructor and destructor kinds, globals,
// unnamed parameters, "this", repeated local names, temporaries, "#return#",
// fields by qualified name.
namespace ns {
int counter;
int next(int);

struct Widget {
    Widget(int size);
    ~Widget();
    int size() const;
    int value;
};

Widget::Widget(int size) : value(size) {}
Widget::~Widget() { counter = 0; }
int Widget::size() const { return value; }

int twice(int, int) {
    int x = next(1);
    {
        int x = next(2);
        counter = x;
    }
    return x + next(x);
}
}  // namespace ns
