// The desktop app: everything it shows lives in the widgets library.
#include "home/AppStart.h"

int main(int argc, char *argv[])
{
    return qv::runApplication(argc, argv);
}
