// Type profile: casts that bypass the type system.
#include "demo/shapes.h"

namespace demo {

double Radius(Shape* shape) {
    Circle* circle = static_cast<Circle*>(shape);  // 26491: static_cast downcast
    return circle->radius;
}

unsigned long Address(const Shape* shape) {
    return reinterpret_cast<unsigned long>(shape);  // 26490
}

void Resize(const Square& square, double side) {
    Square& writable = const_cast<Square&>(square);  // 26492: casts away const
    writable.side = side;
}

double Side(Shape* shape) {
    return ((Square*)shape)->side;  // 26493: C-style downcast
}

}  // namespace demo
