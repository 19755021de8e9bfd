/*
 * Prints one status message and exits with code 0.
 */
#include <cstdio>

int main() {
    std::puts("qoru: the frame loop is not built yet");
    return 0;
}
