#pragma once

namespace qv {

// Sets up the application, the window and the home screen, and runs the event loop.
int runApplication(int argc, char *argv[]);

} // namespace qv
