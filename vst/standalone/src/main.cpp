// tarnlow_standalone: the editor as a program of its own.
#include "Program.h"

int main(int argc, char** argv)
{
    return StandaloneProgram::run(argc, argv);
}
