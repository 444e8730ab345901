#include <cstdio>

int main() {
    std::puts("verinox-cli: no commands yet");
    return 0;
}
