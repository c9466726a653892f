// The keltrane executable.
#include "app/Startup.h"

int main(int argc, char** argv) {
    return keltrane::RunProgram(argc, argv, keltrane::RunPlaceholderWindow);
}
