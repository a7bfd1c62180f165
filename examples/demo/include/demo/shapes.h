// A small class hierarchy for the demo.
#pragma once

namespace demo {

struct Shape {
    virtual ~Shape() = default;
    virtual double Area() const = 0;
    int id = 0;
};

struct Circle : Shape {
    explicit Circle(double r) : radius(r) {}
    double Area() const override { return 3.14159 * radius * radius; }
    double radius;
};

struct Square : Shape {
    explicit Square(double s) : side(s) {}
    double Area() const override { return side * side; }
    double side;
};

}  // namespace demo
