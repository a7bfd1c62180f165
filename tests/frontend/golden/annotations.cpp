// Parameter annotations from annotate attributes, also through a macro.
#define _In_ __attribute__((annotate("_In_")))
#define _Out_ [[clang::annotate("_Out_")]]

void copy(_In_ const int* from, _Out_ int* to, int count) {
    for (int i = 0; i < count; ++i) {
        *to = *from;
    }
}
