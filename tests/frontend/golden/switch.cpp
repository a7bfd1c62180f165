// switch: successor 0 the default, one case label per further successor.
int classify(int n) {
    int result = 0;
    switch (n) {
        case 1:
            result = 10;
            break;
        case 2:
        case 3:
            result = 20;
        default:
            result = result + 1;
    }
    switch (n * 2) {
        case 4:
            return 4;
    }
    return result;
}
