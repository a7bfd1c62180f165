// Constructors: member initialisers and default member initialisers in
// declaration order, members of class type, base initialisers, delegating
// constructors.
struct Name {
    Name();
    Name(const char*);
    ~Name();
};
struct Base {
    Base(int);
};
struct Record : Base {
    Record(int id);
    Record();
    int id;
    int count = 5;
    Name name;
    Name label;
    int* link;
};

Record::Record(int id) : Base(id), id(id), label("x") {}
Record::Record() : Record(0) {}
