// Type profile: uninitialised locals and members.
namespace demo {

bool Verbose();

struct Settings {
    Settings() : width(80) {}  // 26495: height is left uninitialised
    int width;
    int height;
};

int Columns() {
    int columns;  // 26494: used before it is set on every path
    if (Verbose()) {
        columns = 132;
    }
    Settings settings;
    return columns + settings.width;
}

}  // namespace demo
