#include <cstdio>

int main() {
    std::fputs("clackwave: the application is not assembled yet; run `make test` for the tests\n",
               stderr);
    return 1;
}
