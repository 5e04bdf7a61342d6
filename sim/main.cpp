// Device simulator: emulates a keypad on a pseudo-terminal.
#include <cstdio>

int main()
{
    std::fputs("qv-device-sim: not built yet\n", stderr);
    return 1;
}
