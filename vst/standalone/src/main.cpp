// tarnlow_standalone: the editor as a program of its own.
#include "Program.h"
#include "Termination.h"

int main(int argc, char** argv)
{
    // The first step, before any thread is made: a signal that ends the program waits until its handler is in
    // place (Termination.h).
    StandaloneTermination::holdSignals();
    return StandaloneProgram::run(argc, argv);
}
