#include <cstdio>

int main() {
    std::puts("storyplayer");
    return 0;
}
